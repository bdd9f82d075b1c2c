// The schemas of description files, built into the tool: the XML Schema
// (schema/kel_vibrator_desc.xsd) and the RELAX NG schema (schema/kel_vibrator_desc.rng).
#ifndef VIBDESC_SCHEMA_SCHEMA_TEXT_H
#define VIBDESC_SCHEMA_SCHEMA_TEXT_H

namespace vibdesc {

extern const char kSchemaText[];
extern const char kRelaxNgText[];

}  // namespace vibdesc

#endif  // VIBDESC_SCHEMA_SCHEMA_TEXT_H
