/*
 * One process-wide lock-free flag carries the stop request; relaxed order is enough because it
 * publishes no other data.
 */
#include "internal/basis/ende.h"

#include <atomic>

namespace zelto {

namespace {
std::atomic<bool> endet{false};
static_assert(std::atomic<bool>::is_always_lock_free);
}  // namespace

void ProgrammEndeMelden() noexcept { endet.store(true, std::memory_order_relaxed); }
bool ProgrammEndet() noexcept { return endet.load(std::memory_order_relaxed); }

}  // namespace zelto
