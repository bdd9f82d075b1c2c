// The XML Schema of description files (schema/kel_vibrator_desc.xsd), built into the tool.
#ifndef VIBDESC_SCHEMA_SCHEMA_TEXT_H
#define VIBDESC_SCHEMA_SCHEMA_TEXT_H

namespace vibdesc {

extern const char kSchemaText[];

}  // namespace vibdesc

#endif  // VIBDESC_SCHEMA_SCHEMA_TEXT_H
