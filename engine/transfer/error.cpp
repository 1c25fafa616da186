/*
 * Turns the transfer layer's own failures into std::error_code values with text a person can read.
 * One category numbers the TransferError cases, the other carries the errno of a refused removal
 * as its value. Each category is a single function-local object, because std::error_category
 * compares by address and a code keeps only a pointer to it.
 */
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
            case TransferError::NotAFolderOnPath:
                return "A folder on the destination's path is a link or a file.";
            case TransferError::CopyDiffers:
                return "The copy, read back from the disk, differs from the source; the copy was"
                       " removed and the source kept.";
        }
        // Reached for a value outside the cases above, since an error_code can be built from any
        // int.
        return "Unknown transfer error.";
    }
};

class NotRemovableCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "norvane.not-removable"; }

    std::string message(int value) const override {
        return "The item could not be removed from its folder (" +
               CauseText({value, std::generic_category()}) + "), so it was not moved.";
    }
};

const NotRemovableCategory& TheNotRemovableCategory() {
    static const NotRemovableCategory category;
    return category;
}

}  // namespace

// With EPERM the code's value stays EPERM, and message() puts that errno's text inside its longer
// sentence.
std::error_code SourceNotRemovable(int cause) {
    return {cause, TheNotRemovableCategory()};
}

// Looks at the category alone, so EPERM and EACCES both match.
bool IsSourceNotRemovable(std::error_code error) {
    return error.category() == TheNotRemovableCategory();
}

const std::error_category& TransferCategory() {
    static const TransferCategoryImpl category;
    return category;
}

std::error_code make_error_code(TransferError error) {
    return {static_cast<int>(error), TransferCategory()};
}

}  // namespace norvane
