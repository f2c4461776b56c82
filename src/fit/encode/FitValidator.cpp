/*
 * Decides whether a whole message or definition may be written under the chosen protocol version.
 * ProtocolValidator asks a V1Validator when the key is 1.0, which refuses at the first developer
 * field or field type it does not know; nothing is trimmed to make a message fit.
 */
#include "fit/encode/FitValidator.h"

#include "fit/codec/FitBaseType.h"
#include "fit/codec/FitProtocol.h"
#include "fit/mesg/FitMesg.h"
#include "fit/mesg/FitMesgDefinition.h"

namespace fit {

namespace {

// Base type numbers above byte (13) are the 64-bit integers, and a type
// nobody knows.
constexpr std::uint8_t LastV1BaseTypeNum = 13;

bool knownToV1(std::uint8_t type)
{
    return (type & BaseTypeNumMask) <= LastV1BaseTypeNum;
}

} // namespace

bool V1Validator::ValidateMesg(const Mesg& mesg)
{
    if (!mesg.GetDeveloperFields().empty())
        return false;
    for (const Field& field : mesg.GetFields()) {
        if (!knownToV1(field.GetType()))
            return false;
    }
    // A message without fields of either kind gets here too and passes.
    return true;
}

bool V1Validator::ValidateMesgDefn(const MesgDefinition& definition)
{
    if (definition.GetNumDevFields() > 0)
        return false;
    for (const FieldDefinition& field : definition.GetFields()) {
        if (!knownToV1(field.GetType()))
            return false;
    }
    return true;
}

ProtocolValidator::ProtocolValidator(int versionKey)
{
    // For another key validator_ stays null, and both checks below read null as permission.
    if (versionKey == FitProtocolV1)
        validator_ = std::make_unique<V1Validator>();
}

bool ProtocolValidator::ValidateMesg(const Mesg& mesg)
{
    return validator_ == nullptr || validator_->ValidateMesg(mesg);
}

bool ProtocolValidator::ValidateMesgDefn(const MesgDefinition& definition)
{
    return validator_ == nullptr || validator_->ValidateMesgDefn(definition);
}

} // namespace fit
