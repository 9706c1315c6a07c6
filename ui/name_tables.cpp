// Placeholder until the name tables land.
