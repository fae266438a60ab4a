/*
 * One process-wide StoreOwner pointer, null until setShared sets it.
 */
#include "StoreOwner.h"

namespace {
StoreOwner* sharedOwner = nullptr;
}

StoreOwner* StoreOwner::shared() {
    return sharedOwner;
}

void StoreOwner::setShared(StoreOwner* owner) {
    sharedOwner = owner;
}
