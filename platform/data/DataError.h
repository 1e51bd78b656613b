#pragma once
// Errors the dataset layer raises. The texts are the ones a user sees.
#include "platform/common/Exception.h"

namespace kvdata {

// A dataset operation that is not allowed in the current state, an unknown
// field, a missing required value and the like.
class DataSetError : public kvp::Exception {
public:
    using kvp::Exception::Exception;
};

// A value that does not convert to the kind of the field it is assigned to.
class ConversionError : public DataSetError {
public:
    using DataSetError::DataSetError;
};

} // namespace kvdata
