#pragma once

class ManagedObjectContext;

// Whoever owns the store stack (the application delegate); the data layer finds it here.
class StoreOwner {
public:
    virtual ~StoreOwner() = default;
    // The context, building the store stack on first use. Never null: a store that cannot be
    // built ends the program after telling the user.
    virtual ManagedObjectContext* managedObjectContext() = 0;

    static StoreOwner* shared();
    static void setShared(StoreOwner* owner);
};
