#pragma once

// The carrying of one item to its destination: the question when the name is
// taken, the merge of a folder into a folder, and the careful copy across file
// systems.

#include <sys/stat.h>

#include "engine/transfer/copy_item.h"
#include "engine/transfer/transfer.h"

namespace norvane::transfer {

// Of two outcomes of one transfer, the one that says least was done: a
// cancel outweighs a failure, which outweighs a skip.
inline TransferOutcome Worst(TransferOutcome a, TransferOutcome b) {
    return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

// Reports `cause` for `item` and turns the answer into an outcome.
TransferOutcome ReportFailure(TransferSession& session, const std::string& item,
                              const std::string& destination, std::error_code cause);

}  // namespace norvane::transfer
