#include "MessageRecorder.h"

MessageRecorder::MessageRecorder()
{
    previous_ = Messages::SetHandler([this](const MessageRequest& r) {
        messages_.push_back(r);
        // A box with an action button takes a queued answer (Action to press it), else OK.
        if (!r.action.isEmpty() && !answers_.empty()) {
            const MsgAnswer a = answers_.front();
            answers_.pop_front();
            return a;
        }
        if (r.buttons == MsgButtons::Ok)
            return MsgAnswer::Ok;
        if (answers_.empty())
            return MsgAnswer::Yes;
        const MsgAnswer a = answers_.front();
        answers_.pop_front();
        return a;
    });
}

MessageRecorder::~MessageRecorder() { Messages::SetHandler(std::move(previous_)); }
