// Table-driven configuration cases for the record tests: a configuration text, the error lines
// and the information lines it must log, and the error count the loader must end with.
//
// Each case is loaded twice, once at the error level and once at the information level, so
// that a line expected as an error really is logged as one and an information line is not.
// The lines every load gives (the line count, the refusal line and the demo-mode report) are
// left out of the comparison unless a case lists them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/log/CLog.h"
#include "server/testsupport/ConfigFixture.h"

namespace configcase {

struct Case {
    const char* name;
    std::string config;
    std::vector<std::string> errors;   // error-level lines, in order
    std::vector<std::string> infos;    // information-level lines, in order
    int count;                         // the configuration's error count
};

inline bool IsBoilerplate(const std::string& line) {
    return line.rfind("Read ", 0) == 0 ||
           line == "Configuration errors prevent startup.  Fix and restart" ||
           line == "No switches configured" || line.empty() ||
           line == "* * *    D E M O   M O D E   * * *";
}

inline std::vector<std::string> WithoutBoilerplate(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        if (!IsBoilerplate(line)) kept.push_back(line);
    }
    return kept;
}

/// The lines of all that are not among errors (each error line removes one occurrence).
inline std::vector<std::string> Minus(std::vector<std::string> all,
                                      const std::vector<std::string>& errors) {
    for (const std::string& e : errors) {
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (*it == e) {
                all.erase(it);
                break;
            }
        }
    }
    return all;
}

/// Loads the text into freshly emptied record lists.
inline testsupport::LoadResult Load(const std::string& config, int level = CLog::kInfo) {
    return testsupport::LoadConfigText(config, level);
}

inline void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    const testsupport::LoadResult errorsOnly = Load(c.config, CLog::kError);
    const std::vector<std::string> errors = WithoutBoilerplate(errorsOnly.lines);
    EXPECT_EQ(errors, c.errors) << errorsOnly.Dump();
    EXPECT_EQ(errorsOnly.errors, c.count);
    const testsupport::LoadResult all = Load(c.config, CLog::kInfo);
    EXPECT_EQ(Minus(WithoutBoilerplate(all.lines), errors), c.infos) << all.Dump();
}

/// Values of every JSON type and of hostile sizes, for keys that expect something else.
inline const char* const kHostileValues[] = {
    R"("text")", "-99999999999999999999", "2147483648", "1.5e300", "true", "null", "{}",
    R"({"ID": {"ID": []}})", "[]", R"([1, "x", {}, [], null])", R"([{"Station": "s"}, 7, [[]]])",
    R"([{"x": {"y": [1, {"z": 2}]}}])",
};

/// Loads records of a section with each hostile value under each key, and the section itself
/// with each value. A key that begins with { is a whole record in which the value replaces
/// every $. Every load must end normally, with the file read and the value used, ignored or
/// reported: never a crash or a hang.
inline void CheckHostileValues(const std::string& section, const std::vector<std::string>& keys,
                               const std::string& more = "") {
    for (const char* value : kHostileValues) {
        std::vector<std::string> configs;
        configs.push_back("\"" + section + "\": " + value);
        for (const std::string& key : keys) {
            if (!key.empty() && key[0] == '{') {
                // A record pattern: the value stands in for every $ in it.
                std::string record;
                for (char c : key) record += c == '$' ? std::string(value) : std::string(1, c);
                configs.push_back("\"" + section + "\": [" + record + "]");
                continue;
            }
            configs.push_back("\"" + section + "\": [{\"" + key + "\": " + value +
                              "}, {\"ID\": 1, \"" + key + "\": " + value + "}]");
        }
        for (const std::string& config : configs) {
            SCOPED_TRACE(config);
            const testsupport::LoadResult r = Load(
                "{" + std::string(R"("Radios": [{"Station": 1, "Radio": 1}], )") + more +
                (more.empty() ? "" : ", ") + config + "}");
            EXPECT_TRUE(r.read) << r.Dump();
        }
    }
}

/// One radio, station 1 radio 1: the least a configuration needs to load.
inline const char* kOneRadio = R"("Radios": [{"Station": 1, "Radio": 1}])";

}  // namespace configcase
