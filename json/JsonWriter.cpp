/*
 * Builds JSON text in one string, tracking the nesting level and whether a value has been written
 * since the last separator. Each item first calls Separate, which writes any pending comma and
 * clears the flag, then NewLine for the line feed and indent. Value writers and End calls set the
 * flag again, so the next sibling gets its comma. A Begin followed directly by its End writes the
 * closing bracket right after the opening one, giving "{}" or "[]".
 */
#include "json/JsonWriter.h"

#include <charconv>

namespace {

void AppendInt(std::string& text, int32_t value) {
    // Sixteen bytes hold the longest int32 text, the eleven characters of "-2147483648", so
    // to_chars cannot run out of room and result.ptr marks the end of the digits.
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
}

} // namespace

JsonWriter::JsonWriter() = default;

void JsonWriter::Reset() {
    m_text.clear();
    m_level = 0;
    m_valueWritten = false;
}

void JsonWriter::Separate() {
    if (m_valueWritten) m_text += ',';
    // A Begin call writes no value, so the flag stays false until something is written inside;
    // that is what lets an immediately following End skip its line break.
    m_valueWritten = false;
}

void JsonWriter::NewLine() {
    if (m_lineBreaks) m_text += '\n';
    if (m_indent && m_level > 0) m_text.append(std::size_t(m_level) * 4, ' ');
}

void JsonWriter::BeginItem(std::string_view name) {
    Separate();
    NewLine();
    m_text += '"';
    m_text += name;
    m_text += "\" : ";
}

void JsonWriter::BeginObject() {
    // The first brace of the text gets no comma or line break; later objects, such as array
    // elements or a second top-level message, are separated like any other item.
    if (!m_text.empty()) {
        Separate();
        NewLine();
    }
    m_text += '{';
    ++m_level;
}

void JsonWriter::BeginNamedObject(std::string_view name) {
    BeginItem(name);
    m_text += '{';
    ++m_level;
}

void JsonWriter::BeginNamedArray(std::string_view name) {
    BeginItem(name);
    m_text += '[';
    ++m_level;
}

void JsonWriter::EndObject() {
    --m_level;
    if (m_valueWritten) NewLine();
    m_text += '}';
    // Counts the closed container as a written value, so its next sibling is preceded by a comma.
    m_valueWritten = true;
}

void JsonWriter::EndArray() {
    --m_level;
    if (m_valueWritten) NewLine();
    m_text += ']';
    m_valueWritten = true;
}

void JsonWriter::AddInt(std::string_view name, int32_t value) {
    BeginItem(name);
    AppendInt(m_text, value);
    m_valueWritten = true;
}

void JsonWriter::AddOptionalInt(std::string_view name, int32_t value) {
    // Only -1 means absent; 0 and other negative numbers are written.
    if (value != -1) AddInt(name, value);
}

void JsonWriter::AddString(std::string_view name, std::string_view text) {
    BeginItem(name);
    m_text += '"';
    m_text += text;
    m_text += '"';
    m_valueWritten = true;
}

void JsonWriter::AddString(std::string_view name, const char* text) {
    AddString(name, std::string_view(text != nullptr ? text : ""));
}

void JsonWriter::AddOptionalString(std::string_view name, const char* text) {
    if (text != nullptr) AddString(name, text);
}

void JsonWriter::AddOptionalString(std::string_view name, const std::optional<std::string>& text) {
    if (text) AddString(name, *text);
}

void JsonWriter::AddBool(std::string_view name, bool value) {
    BeginItem(name);
    m_text += value ? "true" : "false";
    m_valueWritten = true;
}

void JsonWriter::AddIntElement(int32_t value) {
    Separate();
    NewLine();
    AppendInt(m_text, value);
    m_valueWritten = true;
}
