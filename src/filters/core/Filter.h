#pragma once

#include <memory>
#include <string>
#include <utility>

class DeviceTraits;
class ProjectContent;

// The result codes of a filter.
struct FilterError {
    enum Code : int {
        Success = 0,
        FileNotFound = 1,
        OpenFailed = 2,     // empty path; the file cannot be opened, mapped or created
        ReadFailed = 3,
        ParseFailed = 4,    // the content does not parse
        WriteFailed = 5,    // the output fails while writing
        NotSupported = 6,   // the filter does not support that direction
    };

    // The text the document shows for a code; "Unknown error." for others.
    static const wchar_t* GetText(int code);
};

// One file format: turns a file into project content and back, recognises its
// files and keeps the code of its last failure. Filters show no messages and
// throw nothing for bad input.
//
// Import and Export take a path and a content owned by the caller. A null
// argument answers false and leaves the last error as it is; every other
// failure answers false and sets the last error. Success leaves it unchanged.
class Filter {
public:
    Filter();
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;
    virtual ~Filter();

    // Forgets per-run state before a new document.
    virtual void Reset() = 0;
    virtual bool Import(const wchar_t* path, ProjectContent* content) = 0;
    virtual bool Export(const wchar_t* path, ProjectContent* content) = 0;
    // The filter's line for the file dialogs: "Description(*.ext)|*.ext|".
    virtual std::wstring GetFileFilter() const = 0;
    // Does the file's content belong to this format. Never changes the last error.
    virtual bool Probe(const wchar_t* path) = 0;
    virtual bool CanImport() const { return true; }
    virtual bool CanExport() const { return true; }
    // A new filter of the same class with the same traits and options; null
    // when memory is exhausted.
    virtual std::unique_ptr<Filter> Clone() const = 0;
    // Null selects the program's StandardDeviceTraits. The traits are not owned.
    virtual void SetDeviceTraits(DeviceTraits* traits);
    virtual DeviceTraits* GetDeviceTraits() const;
    virtual int GetLastError() const;
    // What the last failure's text does not say: the system's reason why the
    // file could not be opened, that it is empty, or where reading stopped.
    // Empty when there is nothing to add; every SetLastError replaces it.
    const std::wstring& GetLastErrorDetail() const { return lastErrorDetail_; }

protected:
    void SetLastError(int code, std::wstring detail = {})
    {
        lastError_ = code;
        lastErrorDetail_ = std::move(detail);
    }

private:
    int lastError_ = FilterError::Success;
    std::wstring lastErrorDetail_;
    DeviceTraits* traits_;
};
