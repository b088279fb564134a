/*
 * Turns the distance triangle into text on several threads while the calling thread alone writes
 * the file. Rows are grouped into blocks, and block b is formatted into slot b % slotCount of a
 * ring of buffers. Workers claim blocks in rising order, and the caller waits for each block in
 * turn, writes it and so frees its slot. One mutex guards the claim counter, the written count and
 * the slots' ready marks; the text itself is formatted and written outside the lock.
 */
#include "engine/distance_file_writer.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/number_format.h"
#include "engine/output_file.h"

namespace velmora {

// For three fingerprints the line is "1", two spaces, "2", two spaces, then the spaced 3; a single
// fingerprint gives the spaced number alone.
void appendDistanceHeader(std::string& text, int32_t fingerprintCount) {
  for (int32_t i = 1; i < fingerprintCount; ++i) {
    appendBareNumber(text, i);
    text += "  ";
  }
  appendSpacedNumber(text, fingerprintCount);
  text += "\r\n";
}

// Each of the i - 1 distances takes at most maxBareRealLength chars and two spaces; the 5 are the
// diagonal " 0 " with CR LF.
std::size_t maxDistanceRowLength(int32_t i) {
  return static_cast<std::size_t>(i - 1) * (maxBareRealLength + 2) + 5;
}

std::size_t formatDistanceRow(const DistanceTriangle& triangle, int32_t i, char* out) {
  char* cursor = out;
  // Row 1 has no distances before its diagonal, so the triangle is not asked for it.
  if (i > 1) {
    const float* values = triangle.row(i);
    for (int32_t j = 0; j < i - 1; ++j) {
      cursor += formatBareReal(values[j], cursor);
      cursor[0] = ' ';
      cursor[1] = ' ';
      cursor += 2;
    }
  }
  std::memcpy(cursor, " 0 \r\n", 5);
  return static_cast<std::size_t>(cursor + 5 - out);
}

namespace {

constexpr std::size_t blockTargetBytes = 1 << 20;

struct Block {
  int32_t firstRow;
  int32_t endRow;  // one past the last row
  // Upper bound of the block's text in bytes, the sum of its rows' longest lengths.
  std::size_t capacity;
};

struct Slot {
  std::unique_ptr<char[]> buffer;
  std::size_t capacity = 0;
  std::size_t length = 0;
  // The block whose text the buffer holds; -1 until the first one, since 0 is a valid block.
  std::ptrdiff_t readyBlock = -1;
};

}  // namespace

void writeDistanceFile(const std::string& path, const DistanceTriangle& triangle, int threadCount) {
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
    // An empty block takes its first row whatever the length, so a row above the target forms a
    // block of its own and the outer loop moves on.
    while (block.endRow <= f && (block.capacity == 0 || block.capacity + maxDistanceRowLength(block.endRow) <= blockTargetBytes)) {
      block.capacity += maxDistanceRowLength(block.endRow);
      ++block.endRow;
    }
    blocks.push_back(block);
    i = block.endRow;
  }

  const int workerCount = std::max(1, std::min<int>(effectiveThreadCount(threadCount), static_cast<int>(blocks.size())));
  const std::size_t slotCount = static_cast<std::size_t>(2 * workerCount);
  // Every slot gets room for the largest block once: growing buffers block by
  // block would map and unmap memory for nearly every block of long rows.
  std::size_t largestBlock = 0;
  for (const Block& block : blocks) largestBlock = std::max(largestBlock, block.capacity);
  std::vector<Slot> slots(slotCount);
  for (Slot& slot : slots) {
    slot.buffer = std::make_unique_for_overwrite<char[]>(largestBlock);
    slot.capacity = largestBlock;
  }
  std::mutex mutex;
  std::condition_variable slotFreed, blockReady;
  std::size_t nextBlock = 0;   // guarded by mutex
  std::size_t writtenBlocks = 0;
  bool aborted = false;

  // A worker claims the next block only when its slot is free, so a written
  // block wakes one worker instead of every waiting one.
  auto work = [&] {
    for (;;) {
      std::size_t b;
      {
        std::unique_lock lock(mutex);
        slotFreed.wait(lock, [&] {
          // With 8 slots, block 8 shares slot 0 with block 0 and can be claimed only once
          // writtenBlocks is 1 (8 < 1 + 8). No two unwritten blocks thus use one buffer, which
          // lets the formatting below run unlocked.
          return aborted || nextBlock >= blocks.size() || nextBlock < writtenBlocks + slotCount;
        });
        if (aborted || nextBlock >= blocks.size()) return;
        b = nextBlock++;
      }
      Slot& slot = slots[b % slotCount];
      const Block& block = blocks[b];
      std::size_t length = 0;
      for (int32_t i = block.firstRow; i < block.endRow; ++i) {
        length += formatDistanceRow(triangle, i, slot.buffer.get() + length);
      }
      {
        std::lock_guard lock(mutex);
        slot.length = length;
        slot.readyBlock = static_cast<std::ptrdiff_t>(b);
      }
      blockReady.notify_one();
    }
  };

  std::vector<std::thread> workers;
  // The flag is set under the mutex so that a worker about to wait cannot miss it. Joining comes
  // before the exception travels on, as the workers refer to this function's locals and destroying
  // a joinable thread ends the program.
  auto stopWorkers = [&] {
    {
      std::lock_guard lock(mutex);
      aborted = true;
    }
    slotFreed.notify_all();
    for (std::thread& worker : workers) worker.join();
    workers.clear();
  };
  // Starting the threads is inside the try as well: if one cannot be started, those already
  // running are stopped and joined.
  try {
    for (int t = 0; t < workerCount; ++t) workers.emplace_back(work);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      Slot& slot = slots[b % slotCount];
      {
        std::unique_lock lock(mutex);
        blockReady.wait(lock, [&] { return slot.readyBlock == static_cast<std::ptrdiff_t>(b); });
      }
      // No lock is needed here: the slot cannot be claimed again until writtenBlocks passes b.
      file.writeDirect(slot.buffer.get(), slot.length);
      {
        std::lock_guard lock(mutex);
        writtenBlocks = b + 1;
      }
      slotFreed.notify_one();
    }
  } catch (...) {
    stopWorkers();
    throw;
  }
  slotFreed.notify_all();  // workers still waiting find nothing left to claim
  for (std::thread& worker : workers) worker.join();
  // Reached only when every block has been written; an exception leaves the function before it.
  file.commit();
}

}  // namespace velmora
