#pragma once

#include "platform/widgets/Messages.h"

#include <QList>
#include <deque>

// Answers every message box while it lives and keeps what was asked. Questions take the queued
// answers in order, then Yes; a box with an action button takes a queued answer when one is
// waiting, else OK.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();

    void queueAnswer(MsgAnswer answer) { answers_.push_back(answer); }
    const QList<MessageRequest>& messages() const { return messages_; }
    int count() const { return int(messages_.size()); }
    const MessageRequest& last() const { return messages_.back(); }
    void clear() { messages_.clear(); }

private:
    QList<MessageRequest> messages_;
    std::deque<MsgAnswer> answers_;
    Messages::Handler previous_;
};
