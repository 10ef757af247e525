/*
 * Creates the one notice object on first use and returns it.
 */
#include "folders/FolderContentsNotice.h"

namespace tolvan {

FolderContentsNotice& FolderContentsNotice::shared() {
    static FolderContentsNotice notice;
    return notice;
}

} // namespace tolvan
