#pragma once

// How the document runs a module's reading of a file. By default the reading
// runs on the calling thread. The program's start puts a runner here that
// reads on a thread of its own while the window thread goes on answering;
// the reading fills only its own ProjectContent and touches neither the
// document nor the user interface, so it may run anywhere.

#include <functional>

using ImportRunner = std::function<bool(const std::function<bool()>& import)>;

// Puts a runner in place (an empty one: the calling thread) and returns the one before.
ImportRunner SetImportRunner(ImportRunner runner);

// Runs import with the runner in place and returns what it returned.
bool RunImport(const std::function<bool()>& import);
