// Linked into the test programs that reach the store's rescue folders: the machine's own rescue folder
// (below /var/tmp in the program) is one of this process's, so that no file a test leaves there meets
// another program's tests.
#include "StoreStack.h"

#include <QTemporaryDir>

namespace {

const bool folderOfItsOwn = [] {
    static QTemporaryDir machineFolder;
    StoreStack::setMachineRescueBase(machineFolder.path());
    return true;
}();

} // namespace
