// A CUPS queue's paper as Qt Print Support reads it (QueuePaper.h): the queue's
// default paper, the smallest margins it allows, at the resolution the printer device
// asks for.
#pragma once

#include <memory>
#include <string>

#include "platform/print/QueuePaper.h"

// The paper of `queue` at `dpi`; nullptr when Qt Print Support finds no such queue.
std::unique_ptr<QueuePaper> OpenQtQueuePaper(const std::string& queue, int dpi);
