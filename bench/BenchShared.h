#pragma once

// Fixtures shared by the benchmarks of one program that builds windows. A
// static object would be destroyed after main has returned and its
// QApplication is gone, and windows destroyed then crash the process; these
// are destroyed at the end of main, newest first, while the application is
// still there.
#include <functional>

// Runs cleanup at the end of main, before the application is destroyed.
void AtBenchmarkEnd(std::function<void()> cleanup);

// Takes fixture and deletes it at the end of main.
template <class T>
T* KeepUntilBenchmarkEnd(T* fixture)
{
    AtBenchmarkEnd([fixture]() { delete fixture; });
    return fixture;
}
