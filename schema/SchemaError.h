#pragma once
// Errors of creating, checking and filling the program's database. The message
// says what was wrong and what was (not) done to the file.
#include "platform/common/Exception.h"

namespace schema {

class SchemaError : public kvp::Exception {
public:
    using kvp::Exception::Exception;
};

} // namespace schema
