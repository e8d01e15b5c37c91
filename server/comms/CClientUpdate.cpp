/*
 * Builds, once per update, each button grid and the start of each shared message, so that every
 * client showing the same radio through the same layout matrix gets the same result. Find keys its
 * views by radio, layout and matrix, and builds a view's grid only on the first call. BeginMessage
 * starts a message the same way each session does, with a placeholder Sequence of 0, which Build
 * later cuts out.
 */
#include "server/comms/CClientUpdate.h"

#include <algorithm>

#include "server/model/CAntennaList.h"
#include "server/engine/CFunction.h"
#include "server/engine/CFunctionList.h"
#include "server/model/CAntenna.h"
#include "server/model/CLayout.h"
#include "server/model/CRadio.h"

CClientView& CClientUpdate::Find(CRadio& radio, const CLayout& layout, int matrix) {
    // operator[] inserts a view with a null grid, so a null grid marks the first call for this
    // key; later calls return the cached view unchanged.
    CClientView& view = m_views[{&radio, &layout, matrix}];
    if (!view.grid) {
        view.radio = &radio;
        view.layout = &layout;
        view.matrix = matrix;
        view.grid = std::make_shared<const std::vector<CClientCell>>(BuildGrid(radio, layout, matrix));
    }
    return view;
}

void CClientUpdate::BeginMessage(const char* name) {
    // As every session begins its messages, with 0 where the Sequence goes.
    m_writer.Reset();
    m_writer.BeginObject();
    m_writer.AddString("Message", name);
    // Build takes the last character written here as the place of the "0" and erases it, so the
    // Sequence must stay the last thing BeginMessage writes.
    m_writer.AddInt("Sequence", 0);
}

std::vector<CClientCell> CClientUpdate::BuildGrid(CRadio& radio, const CLayout& layout, int matrixIndex) {
    const CLayoutMatrix& matrix = layout.GetMatrixAt(size_t(matrixIndex));
    const int32_t frequency = radio.GetFrequency();
    // The layout's own grid; the layout checks keep every button inside it.
    const int32_t rows = std::max(layout.GetRows(), 0);
    const int32_t columns = std::max(layout.GetColumns(), 0);
    // Negative sizes are clamped to 0, which gives an empty grid. With 3 rows and 4 columns the
    // grid has 12 cells, and the button at row 1, column 2 lands on index 1*4+2 = 6.
    std::vector<CClientCell> grid(size_t(rows) * size_t(columns));
    for (const CLayoutButton& button : matrix.Buttons()) {
        // A button outside the grid is skipped rather than written out of bounds.
        if (button.GetRow() < 0 || button.GetRow() >= rows || button.GetColumn() < 0 || button.GetColumn() >= columns)
            continue;
        CClientCell& cell = grid[size_t(button.GetRow()) * size_t(columns) + size_t(button.GetColumn())];
        if (button.GetKind() == CLayoutButton::kAntenna && button.GetTarget() >= 0 &&
            button.GetTarget() < theAntennas.GetCount()) {
            // A later button on the same cell replaces the whole cell. A button of another kind,
            // or with a target outside its list, leaves the cell as it was.
            cell = CClientCell{};
            cell.kind = CClientCell::kAntenna;
            cell.antenna = theAntennas.GetAt(button.GetTarget());
            cell.antenna->GetAvailability(radio, cell.tx, cell.rx);
            cell.antenna->GetBandLimits(radio, frequency, cell.lower, cell.upper);
        } else if (button.GetKind() == CLayoutButton::kFunction && button.GetTarget() >= 0 &&
                   button.GetTarget() < theFunctions.GetCount()) {
            cell = CClientCell{};
            cell.kind = CClientCell::kFunction;
            cell.function = theFunctions.GetAt(button.GetTarget());
            cell.function->GetState(&radio, cell.tx);
        }
    }
    return grid;
}
