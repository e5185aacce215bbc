#pragma once

#include <QtGlobal>

// An own message in its chat window; the ids of one window increase in the
// order its messages were sent, from 1.
using OwnMessageId = quint64;

// What the entry of an own message says of its delivery: whether the peer's
// computer has it.
enum class MessageMark {
    // Just sent: nothing is shown yet.
    Sending,
    // Not acknowledged yet.
    Waiting,
    Delivered,
    NotDelivered,
};
