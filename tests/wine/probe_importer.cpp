// A DLL that imports from a non-system DLL, so that the import check is seen
// to refuse what it must refuse.
extern "C" __declspec(dllimport) int ProbeDependencyValue();
extern "C" __declspec(dllexport) int ProbeValue() { return ProbeDependencyValue(); }
