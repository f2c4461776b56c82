/*
 * Keeps one replaceable runner for the whole program and hands each import to it.
 */
#include "app/doc/ImportRunner.h"

#include <utility>

namespace {

ImportRunner& Runner()
{
    // Built on first use, so even another file's static initializer can set a runner.
    static ImportRunner runner;
    return runner;
}

} // namespace

ImportRunner SetImportRunner(ImportRunner runner)
{
    ImportRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

bool RunImport(const std::function<bool()>& import)
{
    if (const ImportRunner& runner = Runner())
        return runner(import);
    return import();
}
