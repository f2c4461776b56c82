#pragma once

#include <memory>

namespace fit {

class Mesg;
class MesgDefinition;

// Whether a message or a definition may be written under a protocol version.
class Validator {
public:
    virtual ~Validator() = default;
    virtual bool ValidateMesg(const Mesg& mesg) = 0;
    virtual bool ValidateMesgDefn(const MesgDefinition& definition) = 0;
};

// The rules of protocol 1.0: no developer data, no 64-bit integers, no field
// the profile does not know.
class V1Validator : public Validator {
public:
    bool ValidateMesg(const Mesg& mesg) override;
    bool ValidateMesgDefn(const MesgDefinition& definition) override;
};

// The rules of a protocol version by its key (FitProtocolVersions): 1.0 is
// checked by a V1Validator, 2.0 takes everything.
class ProtocolValidator : public Validator {
public:
    explicit ProtocolValidator(int versionKey);
    bool ValidateMesg(const Mesg& mesg) override;
    bool ValidateMesgDefn(const MesgDefinition& definition) override;

private:
    std::unique_ptr<Validator> validator_;
};

} // namespace fit
