/*
 * Implements the settings store as a tree of named groups owned through unique_ptr, each holding
 * ordered key and value pairs and ordered children, so names come back in insertion order. Every
 * path argument is first resolved against the current path into a normalized absolute path. Find
 * then walks that path part by part and can create missing groups for Write. Flush only counts
 * calls, and Dump walks the tree depth first into text.
 */
#include "client/core/MemorySettings.h"

#include <algorithm>

namespace {

// Splits an absolute path into its parts, resolving "." and "..".
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    // The loop runs one step past the end so that the final part is handled too. For example,
    // "/a/./b/../c" gives ["a","c"].
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (part == "..") {
                // A ".." at the top is dropped instead of climbing above the root.
                if (!parts.empty()) parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part += path[i];
        }
    }
    return parts;
}

std::string JoinPath(const std::vector<std::string>& parts) {
    std::string path;
    for (const auto& p : parts) path += "/" + p;
    // An empty part list means the root, written as "/".
    return path.empty() ? "/" : path;
}

}  // namespace

MemorySettings::MemorySettings() : m_root(std::make_unique<Group>()) {}
MemorySettings::~MemorySettings() = default;

std::string MemorySettings::Resolve(const std::string& relative) const {
    if (!relative.empty() && relative[0] == '/') return JoinPath(SplitPath(relative));
    // A relative key is appended to the current path. For example, with m_path "/x" the key "y/z"
    // resolves to "/x/y/z".
    return JoinPath(SplitPath(m_path + "/" + relative));
}

// Find is const but hands out a mutable group; with create set it adds each missing part as a new
// last child.
MemorySettings::Group* MemorySettings::Find(const std::string& path, bool create) const {
    Group* g = m_root.get();
    for (const auto& part : SplitPath(path)) {
        // The search is linear and the first child of that name wins.
        auto it = std::find_if(g->groups.begin(), g->groups.end(),
                               [&](const auto& child) { return child->name == part; });
        if (it == g->groups.end()) {
            if (!create) return nullptr;
            g->groups.push_back(std::make_unique<Group>());
            g->groups.back()->name = part;
            g = g->groups.back().get();
        } else {
            g = it->get();
        }
    }
    return g;
}

void MemorySettings::SetPath(const std::string& path) { m_path = Resolve(path); }

std::string MemorySettings::GetPath() const { return m_path; }

bool MemorySettings::Read(const std::string& key, std::string& value) const {
    const std::string full = Resolve(key);
    // Resolve always returns a path starting with "/", so a slash is always found. For example,
    // key "k" at "/" gives the group path "" (the root) and the name "k".
    const size_t slash = full.rfind('/');
    const Group* g = Find(full.substr(0, slash), false);
    if (!g) return false;
    const std::string name = full.substr(slash + 1);
    for (const auto& e : g->entries) {
        if (e.first == name) {
            value = e.second;
            return true;
        }
    }
    return false;
}

void MemorySettings::Write(const std::string& key, const std::string& value) {
    const std::string full = Resolve(key);
    const size_t slash = full.rfind('/');
    // Writing creates every missing group on the way to the entry.
    Group* g = Find(full.substr(0, slash), true);
    const std::string name = full.substr(slash + 1);
    for (auto& e : g->entries) {
        if (e.first == name) {
            e.second = value;
            return;
        }
    }
    g->entries.emplace_back(name, value);
}

std::vector<std::string> MemorySettings::GroupNames() const {
    std::vector<std::string> names;
    // A current path that does not exist yields no names and creates nothing.
    if (const Group* g = Find(m_path, false)) {
        for (const auto& child : g->groups) names.push_back(child->name);
    }
    return names;
}

std::vector<std::string> MemorySettings::EntryNames() const {
    std::vector<std::string> names;
    if (const Group* g = Find(m_path, false)) {
        for (const auto& e : g->entries) names.push_back(e.first);
    }
    return names;
}

void MemorySettings::DeleteGroup(const std::string& path) {
    const std::vector<std::string> parts = SplitPath(Resolve(path));
    // A path that resolves to the root replaces the whole tree with an empty one.
    if (parts.empty()) {
        m_root = std::make_unique<Group>();
        return;
    }
    std::vector<std::string> parentParts(parts.begin(), parts.end() - 1);
    Group* parent = Find(JoinPath(parentParts), false);
    if (!parent) return;
    auto& groups = parent->groups;
    // Every child with the matching name is removed together with its subtree, and the current
    // path is left unchanged.
    groups.erase(std::remove_if(groups.begin(), groups.end(),
                                [&](const auto& child) { return child->name == parts.back(); }),
                 groups.end());
}

bool MemorySettings::Flush() {
    ++m_flushes;
    return true;
}

void MemorySettings::DumpGroup(const Group& g, const std::string& path, std::string& out) {
    // Entries of the root print as "/k=v", and those of group a as "/a/k=v".
    for (const auto& e : g.entries) out += path + "/" + e.first + "=" + e.second + "\n";
    for (const auto& child : g.groups) DumpGroup(*child, path + "/" + child->name, out);
}

std::string MemorySettings::Dump() const {
    std::string out;
    DumpGroup(*m_root, "", out);
    return out;
}
