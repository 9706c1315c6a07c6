// A DLL of the build that is not part of Windows: the probe imports it.
extern "C" __declspec(dllexport) int ProbeDependencyValue() { return 7; }
