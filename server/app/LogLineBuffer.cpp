/*
 * Holds the log window's lines in two stages: Push queues them under the mutex, and Flush swaps
 * the queue out and appends it to the shown lines, keeping only the newest kMaxLines.
 */
#include "server/app/LogLineBuffer.h"

#include <algorithm>
#include <iterator>

bool LogLineBuffer::Push(std::string line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the push that finds the queue empty returns true, so a burst of lines asks for just one
    // Flush.
    const bool first = m_queued.empty();
    // Lines the window could not show anyway are dropped here already.
    if (m_queued.size() == kMaxLines) m_queued.pop_front();
    m_queued.push_back(std::move(line));
    return first;
}

const std::vector<std::string>& LogLineBuffer::Flush() {
    std::deque<std::string> taken;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The swap keeps the lock short, so Push never waits while lines are moved.
        taken.swap(m_queued);
    }
    m_added.assign(std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
    const size_t total = m_shown.size() + m_added.size();
    // With 9,990 lines shown and 30 added, the surplus is 20, so the 20 oldest shown lines go.
    const size_t surplus = total > kMaxLines ? total - kMaxLines : 0;
    m_shown.erase(m_shown.begin(), m_shown.begin() + std::min(surplus, m_shown.size()));
    m_shown.insert(m_shown.end(), m_added.begin(), m_added.end());
    return m_added;
}
