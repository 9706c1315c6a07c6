// Placeholder until keyboard synthesis lands.
