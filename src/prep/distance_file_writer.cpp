// SPDX-License-Identifier: GPL-3.0-or-later
#include "prep/distance_file_writer.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "base/engine_error.h"
#include "prep/number_format.h"
#include "base/output_file.h"
#include "base/stop_flag.h"
#include "base/worker_group.h"

namespace velmora {

void appendDistanceHeader(std::string& text, int32_t fingerprintCount) {
  for (int32_t i = 1; i < fingerprintCount; ++i) {
    appendBareNumber(text, i);
    text += "  ";
  }
  appendSpacedNumber(text, fingerprintCount);
  text += "\r\n";
}

std::size_t maxDistanceRowLength(int32_t i) {
  return static_cast<std::size_t>(i - 1) * (maxBareRealLength + 2) + 5;
}

static_assert(sizeof(DistanceRowFormatter::Entry) == 16);
static_assert(maxBareRealLength + 2 >= 16, "a 16-byte copy must stay within the room of its value");

DistanceRowFormatter::DistanceRowFormatter()
    : m_entries(std::make_unique<Entry[]>(std::size_t{1} << entryBits)) {
  // Every entry starts as the text of +0, so a lookup needs no empty mark:
  // the bits of +0 select entry 0, and no other value matches these entries.
  for (std::size_t k = 0; k < (std::size_t{1} << entryBits); ++k) {
    Entry& entry = m_entries[k];
    std::memset(entry.text, ' ', sizeof entry.text);
    entry.text[0] = '0';
    entry.length = 3;
    entry.bits = 0;
  }
}

char* DistanceRowFormatter::appendValue(float value, char* out) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  Entry& entry = m_entries[(bits * 0x9E3779B1u) >> (32 - entryBits)];
  if (entry.bits == bits) [[likely]] {
    std::memcpy(out, &entry, 16);
    return out + entry.length;
  }
  std::size_t length = formatBareReal(value, out);
  out[length] = ' ';
  out[length + 1] = ' ';
  length += 2;
  if (length <= sizeof entry.text) {
    std::memcpy(entry.text, out, length);
    entry.length = static_cast<uint8_t>(length);
    entry.bits = bits;
  }
  return out + length;
}

std::size_t DistanceRowFormatter::formatRow(const DistanceTriangle& triangle, int32_t i, char* out) {
  char* cursor = out;
  if (i > 1) {
    const float* values = triangle.row(i);
    for (int32_t j = 0; j < i - 1; ++j) cursor = appendValue(values[j], cursor);
  }
  std::memcpy(cursor, " 0 \r\n", 5);
  return static_cast<std::size_t>(cursor + 5 - out);
}

std::size_t formatDistanceRow(const DistanceTriangle& triangle, int32_t i, char* out) {
  DistanceRowFormatter formatter;
  return formatter.formatRow(triangle, i, out);
}

namespace {

// Blocks of a few MiB keep the hand-overs between threads rare; the first
// ones are smaller, so that writing starts soon. The ring of slots is one
// block per thread and two more, ready to be written.
constexpr std::size_t firstBlockBytes = 256 << 10;
constexpr std::size_t blockTargetBytes = 4 << 20;

struct Block {
  int32_t firstRow;
  int32_t endRow;  // one past the last row
  std::size_t capacity;
};

struct Slot {
  std::unique_ptr<char[]> buffer;
  std::size_t capacity = 0;
  std::size_t length = 0;
  std::ptrdiff_t readyBlock = -1;
};

}  // namespace

void writeDistanceFile(const std::string& path, const DistanceTriangle& triangle, int threadCount,
                       const StopFlag* stop) {
  OutputFile file(path);
  const int32_t f = triangle.fingerprintCount();
  {
    std::string header;
    appendDistanceHeader(header, f);
    file.write(header);
  }

  std::vector<Block> blocks;
  for (int32_t i = 1; i <= f;) {
    Block block{i, i, 0};
    const std::size_t target = std::min(blockTargetBytes, firstBlockBytes << std::min<std::size_t>(blocks.size(), 8));
    while (block.endRow <= f && (block.capacity == 0 || block.capacity + maxDistanceRowLength(block.endRow) <= target)) {
      block.capacity += maxDistanceRowLength(block.endRow);
      ++block.endRow;
    }
    blocks.push_back(block);
    i = block.endRow;
  }

  int threads = std::max(1, std::min<int>(effectiveThreadCount(threadCount), static_cast<int>(blocks.size())));
  // Every slot gets room for the largest block once: growing buffers block by
  // block would map and unmap memory for nearly every block of long rows.
  // Where memory is short, fewer threads (and slots) still write the file.
  std::size_t largestBlock = 0;
  for (const Block& block : blocks) largestBlock = std::max(largestBlock, block.capacity);
  std::vector<Slot> slots;
  for (;;) {
    try {
      slots = std::vector<Slot>(static_cast<std::size_t>(threads + 2));
      for (Slot& slot : slots) {
        slot.buffer = std::make_unique_for_overwrite<char[]>(largestBlock);
        slot.capacity = largestBlock;
      }
      break;
    } catch (const std::bad_alloc&) {
      slots.clear();
      if (threads == 1) throw;
      threads = std::max(1, threads / 2);
    }
  }
  const std::size_t slotCount = slots.size();
  const std::size_t wakeBatch = std::max<std::size_t>(1, slotCount / 4);

  // Whoever finishes the block that is due writes it, and goes on writing the
  // blocks that others have finished after it, so the file never waits for a
  // sleeping writer to be woken: on a busy machine that wait, once per block,
  // cost more than the writing. Threads wait only for a free slot.
  std::mutex mutex;
  std::condition_variable slotFreed;
  std::size_t nextBlock = 0;  // guarded by mutex, as are all below
  std::size_t writtenBlocks = 0;
  bool writing = false;       // a thread is writing the due blocks
  bool aborted = false;
  std::exception_ptr failure;
  // Looked at before every block: a run asked to stop leaves the file unfinished.
  auto stopRequested = [&] {
    if (stop == nullptr || !stop->requested()) return false;
    if (!failure) failure = std::make_exception_ptr(EngineError(ErrorKind::interrupted, "interrupted"));
    aborted = true;
    slotFreed.notify_all();
    return true;
  };

  // `helping`: a thread started for this file, which may bow out when it
  // cannot get its formatter; the calling thread alone must succeed.
  auto formatAndWrite = [&](bool helping) {
    std::unique_ptr<DistanceRowFormatter> formatter;
    try {
      formatter = std::make_unique<DistanceRowFormatter>();
    } catch (...) {
      if (helping) return;
      std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
      aborted = true;
      slotFreed.notify_all();
      return;
    }
    std::unique_lock lock(mutex);
    for (;;) {
      slotFreed.wait(lock, [&] { return aborted || nextBlock >= blocks.size() || nextBlock < writtenBlocks + slotCount; });
      if (aborted || nextBlock >= blocks.size() || stopRequested()) return;
      const std::size_t b = nextBlock++;
      // Threads still waiting for a slot must hear that nothing is left to claim.
      if (nextBlock == blocks.size()) slotFreed.notify_all();
      lock.unlock();
      Slot& slot = slots[b % slotCount];
      const Block& block = blocks[b];
      std::size_t length = 0;
      for (int32_t i = block.firstRow; i < block.endRow; ++i) {
        length += formatter->formatRow(triangle, i, slot.buffer.get() + length);
      }
      lock.lock();
      slot.length = length;
      slot.readyBlock = static_cast<std::ptrdiff_t>(b);
      if (writing || writtenBlocks != b || aborted) continue;
      writing = true;
      std::size_t freed = 0;  // slots freed since the waiting threads were last woken
      while (writtenBlocks < blocks.size() && !aborted && !stopRequested()) {
        Slot& due = slots[writtenBlocks % slotCount];
        if (due.readyBlock != static_cast<std::ptrdiff_t>(writtenBlocks)) break;
        lock.unlock();
        try {
          file.writeDirect(due.buffer.get(), due.length);
        } catch (...) {
          lock.lock();
          if (!failure) failure = std::current_exception();
          aborted = true;
          break;
        }
        lock.lock();
        ++writtenBlocks;
        // Waking a thread costs the writer tens of microseconds on a busy
        // machine, so the waiting threads are woken a few slots at a time
        // (the ring still holds finished blocks), and whenever writing stops.
        if (++freed >= wakeBatch) {
          freed = 0;
          lock.unlock();
          slotFreed.notify_all();
          lock.lock();
        }
      }
      writing = false;
      if (freed > 0 || aborted) {
        lock.unlock();
        slotFreed.notify_all();
        lock.lock();
      }
    }
  };

  // Whatever ends a thread's part early ends the file: the others must not
  // wait for slots that thread would have freed.
  auto work = [&](int worker, std::stop_token) {
    try {
      formatAndWrite(worker > 0);
    } catch (...) {
      std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
      aborted = true;
      slotFreed.notify_all();
    }
  };
  // The calling thread formats beside the helpers that could be started; it
  // writes the whole file alone when none could.
  runInParallel(threads, work);
  // Every block was claimed and every thread joined; the last to finish wrote what was left.
  if (failure) std::rethrow_exception(failure);
  if (writtenBlocks != blocks.size()) throw EngineError(ErrorKind::cannotWrite, "cannot write " + path);
  file.commit();
}

}  // namespace velmora
