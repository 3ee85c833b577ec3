#pragma once

namespace VRDX {

class PDatabase;
class PObject;

/*
===============================================================================

    PDatabaseListener

    Told after every object that joins or leaves a database. When the
    database goes, its listeners' database pointer becomes null.

===============================================================================
*/
class PDatabaseListener {
public:
    virtual ~PDatabaseListener() = default;
    virtual void objectAdded(PObject* object) = 0;
    virtual void objectRemoved(PObject* object) = 0;

    PDatabaseListener* next = nullptr;
    PDatabase* database = nullptr;
};

} // namespace VRDX
