// Tests only: the antenna list back to the state of a new one, the engine's state with it.
#include "server/model/CAntennaList.h"

void CAntennaList::Clear() {
    m_antennas.clear();
    m_sorted = false;
    ForgetEquivalences();
    m_nextNumber = 0;
    m_mainHistory = m_subHistory = m_alternateHistory = nullptr;
    m_historyNodes.clear();
    m_conflictMatrix.clear();
    m_fastMatrix.clear();
    m_bandEdges.clear();
    m_pairs.clear();
    m_pairNumbers.clear();
    m_protectSameBand = true;
    m_conflictRows.clear();
    m_blockerStart.clear();
    m_blockerEntries.clear();
    m_conflictBits.clear();
    m_fastBits.clear();
    m_receiveBits.clear();
    m_transmitBits.clear();
    m_blockedPass.clear();
    m_blockedRadio.clear();
    m_movePlaces.clear();
    m_moveRoom.clear();
    m_blockersValid = false;
    m_candidates.clear();
    m_selectionParts.clear();
    m_safeMarks.clear();
    m_safetyLinks.clear();
    ResetEngine();
}
