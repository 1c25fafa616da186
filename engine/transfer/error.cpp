#include "engine/transfer/transfer.h"

namespace norvane {
namespace {

class TransferCategoryImpl : public std::error_category {
public:
    const char* name() const noexcept override { return "norvane.transfer"; }

    std::string message(int value) const override {
        switch (static_cast<TransferError>(value)) {
            case TransferError::DestinationInsideSource:
                return kSubfolderOfSourceMessage;
            case TransferError::SourceChanged:
                return "The item changed while it was being copied; it was left where it is.";
            case TransferError::UnsupportedItem:
                return "Items of this kind cannot be copied.";
            case TransferError::SourceNotRemovable:
                return "The item could not be removed from its folder, so it was not moved.";
            case TransferError::NotAFolderOnPath:
                return "A folder on the destination's path is a link or a file.";
        }
        return "Unknown transfer error.";
    }
};

}  // namespace

const std::error_category& TransferCategory() {
    static const TransferCategoryImpl category;
    return category;
}

std::error_code make_error_code(TransferError error) {
    return {static_cast<int>(error), TransferCategory()};
}

}  // namespace norvane
