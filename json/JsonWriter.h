// Public. Builds JSON message text item by item.
//
// The layout is part of the wire format and is fixed: one item per line, four blanks of indent
// per nesting level, a quoted name, " : " and the value, items separated by "," and a line feed,
// no line end after the last closing brace:
//
//   {
//       "Message" : "State",
//       "Parameters" : {
//           "Antennas" : [
//               {
//                   "Antenna" : 3
//               },
//               {}
//           ]
//       }
//   }
//
// Nothing is escaped: names and strings are written between double quotes as they are given,
// so texts read by the server's parser (escape sequences raw) are written back unchanged. The
// caller keeps begin and end calls paired.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class JsonWriter {
public:
    JsonWriter();

    /// Empties the text; level 0; the next item gets no comma.
    void Reset();
    /// Appends "," when an item was written since the last separator.
    void Separate();
    /// Appends a line feed and four blanks per level.
    void NewLine();
    bool IsEmpty() const { return m_text.empty(); }

    /// "{"; at the very start without a new line before it.
    void BeginObject();
    void BeginNamedObject(std::string_view name);
    void BeginNamedArray(std::string_view name);
    /// "}" on its own line, or right after "{" when the object is empty.
    void EndObject();
    void EndArray();

    void AddInt(std::string_view name, int32_t value);
    /// Writes nothing at all when the value is -1.
    void AddOptionalInt(std::string_view name, int32_t value);
    void AddString(std::string_view name, std::string_view text);
    /// A null text is written as an empty string.
    void AddString(std::string_view name, const char* text);
    /// Writes nothing at all when there is no text.
    void AddOptionalString(std::string_view name, const char* text);
    void AddOptionalString(std::string_view name, const std::optional<std::string>& text);
    void AddBool(std::string_view name, bool value);
    /// A number as an array element.
    void AddIntElement(int32_t value);

    const std::string& GetText() const { return m_text; }

private:
    void BeginItem(std::string_view name);

    std::string m_text;
    int32_t m_level = 0;
    bool m_indent = true;
    bool m_lineBreaks = true;
    bool m_valueWritten = false;
};
