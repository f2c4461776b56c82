#pragma once

#include <cstddef>

// Keeps a read-only file mapping from ending the process when another program
// shortens the file while we read it. Touching a mapped page that now lies
// past the file's end raises SIGBUS; for a watched range the handler puts a
// page of zeros in its place, notes that the range was cut and lets the read
// go on. The reader then sees zeros where the lost bytes were and asks
// WasCut whether to trust what it read. Bus errors outside every watched
// range go to the handler that was installed before (or end the process).
namespace MappedFileGuard {

// Watches [begin, begin + length). Returns a ticket for the other calls, or
// -1 when every place is taken (the range then stays unguarded).
int Watch(const void* begin, std::size_t length);

// Ends the watch; call before unmapping the range. -1 is ignored.
void Unwatch(int ticket);

// Whether a page of the range was read past the file's end since Watch.
bool WasCut(int ticket);

} // namespace MappedFileGuard
