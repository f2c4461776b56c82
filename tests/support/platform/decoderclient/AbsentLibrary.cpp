// A library that the unloadable decoder needs and the loader never finds
// (see tests/CMakeLists.txt).
int KvAbsentLibraryAnswer()
{
    return 0;
}
