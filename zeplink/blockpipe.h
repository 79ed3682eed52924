#pragma once
// Frames handed from the thread that receives them to the thread that uses
// them, through a fixed ring of frame buffers: the receiver waits when every
// buffer is taken, so memory never grows with the length of the stream.

#include "hostlink/frames.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

namespace zeplink {

class BlockPipe {
public:
    static constexpr std::size_t kSlots = 8;

    struct Slot {
        hostlink::MessageBuffer data;
        std::size_t size = 0;
    };

    BlockPipe() : slots_(new Slot[kSlots]) {}

    // Receiving side: a free slot to fill, then put() it. When every slot is
    // taken it waits until half of them are free again; a waiting user is
    // woken once half of them are filled (or at close()). So the two threads
    // wake each other twice per ring rather than for every frame: a wake-up
    // costs more than formatting a frame on some machines.
    Slot& free()
    {
        std::unique_lock lock(mutex_);
        if (filled_ - used_ == kSlots) {
            receiverWaits_ = true;
            freed_.wait(lock, [this] { return filled_ - used_ <= kSlots / 2; });
            receiverWaits_ = false;
        }
        return slots_[filled_ % kSlots];
    }
    void put()
    {
        std::unique_lock lock(mutex_);
        ++filled_;
        if (userWaits_ && filled_ - used_ >= kSlots / 2) {
            lock.unlock();
            filledCv_.notify_one();
        }
    }
    // Nothing more will be put.
    void close()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        filledCv_.notify_one();
    }

    // Using side: the oldest filled slot, or nullptr once closed and empty;
    // done() gives it back.
    Slot* next()
    {
        std::unique_lock lock(mutex_);
        if (used_ == filled_ && !closed_) {
            userWaits_ = true;
            filledCv_.wait(lock, [this] { return used_ < filled_ || closed_; });
            userWaits_ = false;
        }
        return used_ < filled_ ? &slots_[used_ % kSlots] : nullptr;
    }
    void done()
    {
        std::unique_lock lock(mutex_);
        ++used_;
        if (receiverWaits_ && filled_ - used_ <= kSlots / 2) {
            lock.unlock();
            freed_.notify_one();
        }
    }

private:
    std::unique_ptr<Slot[]> slots_;
    std::mutex mutex_;
    std::condition_variable freed_, filledCv_;
    std::size_t filled_ = 0, used_ = 0;
    bool closed_ = false;
    bool receiverWaits_ = false, userWaits_ = false;
};

} // namespace zeplink
