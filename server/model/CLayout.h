// A client layout: how the server arranges antenna and function buttons in a client's
// selector grid, per frequency range. Built while the configuration loads; owned by theLayouts
// for the whole run and read by the client sessions on the worker thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class JsonValue;

/// One button of a matrix: a cell and the antenna or function it shows.
class CLayoutButton {
public:
    static constexpr int32_t kAntenna = 1;
    static constexpr int32_t kFunction = 2;

    explicit CLayoutButton(const JsonValue* object);

    int32_t GetRow() const { return m_row; }
    int32_t GetColumn() const { return m_column; }
    const std::optional<std::string>& GetType() const { return m_type; }
    int32_t GetID() const { return m_id; }
    /// After loading: the antenna index or the function's position.
    int32_t GetTarget() const { return m_target; }
    /// After loading: kAntenna, kFunction, or 0 when unresolved.
    int32_t GetKind() const { return m_kind; }
    /// Resolves the ID by the type; false (logged) when it names nothing usable.
    bool Resolve();

private:
    int32_t m_row = 0;
    int32_t m_column = 0;
    std::optional<std::string> m_type;
    int32_t m_id = -1;
    int32_t m_target = -1;
    int32_t m_kind = 0;
};

/// The buttons used for one frequency range.
class CLayoutMatrix {
public:
    explicit CLayoutMatrix(const JsonValue* object);

    int32_t GetLower() const { return m_lower; }
    int32_t GetUpper() const { return m_upper; }
    /// Both bounds left out: its buttons are added to every matrix that has both bounds.
    bool IsCommon() const { return m_lower == -1 && m_upper == -1; }
    bool HasBothBounds() const { return m_lower != -1 && m_upper != -1; }
    bool Covers(int32_t f) const { return m_lower <= f && f <= m_upper; }
    std::vector<CLayoutButton>& Buttons() { return m_buttons; }
    const std::vector<CLayoutButton>& Buttons() const { return m_buttons; }

private:
    int32_t m_lower = -1;
    int32_t m_upper = -1;
    std::vector<CLayoutButton> m_buttons;   // a common matrix's buttons are copied in
};

class CLayout {
public:
    explicit CLayout(const JsonValue* object);

    /// The read-time checks; logs every fault.
    bool IsValid() const;
    /// Shares the common buttons and resolves every button; logs every fault.
    bool Resolve();
    /// The matrix to use for a frequency; the hint (a matrix index or -1) wins while it still
    /// covers the frequency. -1 when the layout has no matrices.
    int SelectMatrix(int32_t frequency, int hint) const;
    void SetIndex(int32_t index) { m_index = index; }

    int32_t GetRows() const { return m_rows; }
    int32_t GetColumns() const { return m_columns; }
    int32_t GetStation() const { return m_station; }
    int32_t GetRadio() const { return m_radio; }
    int32_t GetIndex() const { return m_index; }
    size_t GetMatrixCount() const { return m_matrices.size(); }
    const CLayoutMatrix& GetMatrixAt(size_t i) const { return m_matrices[i]; }

private:
    int32_t m_rows = -1;
    int32_t m_columns = -1;
    int32_t m_station = -1;
    int32_t m_radio = -1;
    std::vector<CLayoutMatrix> m_matrices;
    int32_t m_index = -1;
};
