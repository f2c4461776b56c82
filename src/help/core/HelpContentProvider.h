#pragma once

#include "help/core/IHelpContentProvider.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>

// Serves topic texts: run-time texts stored with SetContent win over the
// program's resources, which a loader reads. A leading UTF-8 signature of a
// resource is dropped. One mutex guards every call.
class HelpContentProvider : public IHelpContentProvider {
public:
    // Reads a resource's bytes: a topic by its name, or an HTML resource by
    // its number (the topic name is then empty). False when it is missing.
    using ResourceLoader = std::function<bool(std::string& bytes, const std::wstring& topic, unsigned htmlId)>;

    HelpContentProvider(std::wstring homeTopic, ResourceLoader loader);

    bool GetHomeTopic(std::wstring& topic) override;
    bool GetTopic(std::string& text, const std::wstring& topic) override;
    bool GetHtmlResource(std::string& text, unsigned id) override;

    // Stores a run-time text (UTF-16, stored as UTF-8) under the lower-cased
    // name. False for an empty name.
    bool SetContent(const std::wstring& topic, const std::wstring& text);
    // Stores how to make a run-time text when the topic is asked for: once,
    // the first time, after which the text is kept as SetContent keeps it
    // (Kept); or each time, for a text that follows what it tells of, which
    // is then not kept (EachTime). A maker that answers false leaves the
    // topic to the resources. A later SetContent or SetContentSource of the
    // topic replaces it. False for an empty name.
    using ContentSource = std::function<bool(std::wstring& text)>;
    enum class Made { Kept, EachTime };
    bool SetContentSource(const std::wstring& topic, ContentSource make, Made made = Made::Kept);

private:
    bool LoadResource(std::string& text, const std::wstring& topic, unsigned htmlId);

    std::mutex m_mutex;
    std::wstring m_homeTopic;
    std::map<std::wstring, std::string> m_overrides;
    struct Source {
        ContentSource make;
        Made made = Made::Kept;
    };
    std::map<std::wstring, Source> m_sources; // not made yet, or made each time
    ResourceLoader m_loader;
};
