// A program in the place of the picture decoder that the system cannot run:
// it needs a library the loader does not find (see tests/CMakeLists.txt).
int KvAbsentLibraryAnswer();

int main()
{
    return KvAbsentLibraryAnswer();
}
