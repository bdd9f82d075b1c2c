#include <libxml/parser.h>
#include <unistd.h>

#include <utility>

#include "kel_vibrator_desc.h"
#include "platform/log.h"
#include "platform/memory.h"
#include "readers.h"
#include "xml.h"

namespace {

constexpr char kFunction[] = "ParseSingleVibratorDesc";

// Kept for callers that rely on it: the blank-text default is switched off for every later parse
// in the process (or thread) and never restored.
void SwitchOffBlankTextDefault() {
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    (void)xmlKeepBlanksDefault(0);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

kel::XmlDocument ParseDocument(const char* path) {
    const kel::XmlParserContext context = kel::CreateDescriptionParser(path);
    if (!context) return nullptr;
    return kel::ParseDescription(context.get());
}

int32_t ReadVibrators(const xmlDoc* doc, std::vector<KelVibratorDesc>& descs) {
    const xmlNode* root = xmlDocGetRootElement(doc);
    if (root == nullptr) {
        __android_log_print(platform::kLogError, kel::kLogTag, "%s xml file is empty ", kFunction);
        return -14;
    }
    for (const xmlNode* node = root->children; node != nullptr; node = node->next) {
        // Comments, processing instructions and stray text between vibrators are no vibrators.
        if (node->type != XML_ELEMENT_NODE) continue;
        KelVibratorDesc desc;
        if (!kel::ParsePerVibrator(node, desc)) {
            __android_log_print(platform::kLogError, kel::kLogTag,
                                "%s parsing break, result may not complete", kFunction);
            break;
        }
        descs.push_back(std::move(desc));
    }
    return 0;
}

}  // namespace

int32_t ParseSingleVibratorDesc(std::vector<KelVibratorDesc>& descs, const char* path) {
    if (access(path, F_OK) != 0) {
        __android_log_print(platform::kLogError, kel::kLogTag, "%s path:%s,is invalid", kFunction,
                            path);
        return -14;
    }
    // Progress, at error priority as the platform's readers of this log expect it.
    __android_log_print(platform::kLogError, kel::kLogTag, "%s parse:%s", kFunction, path);
    // libxml2 2.9 sets its globals up lazily and without a lock where they are first used, so
    // first parses on several threads could race; xmlInitParser does it all once, under its own
    // lock, and nothing on later calls. Called here rather than at load: the library does no
    // work until it is asked to.
    xmlInitParser();
    SwitchOffBlankTextDefault();
    kel::XmlDocument doc = ParseDocument(path);
    if (!doc) {
        __android_log_print(platform::kLogError, kel::kLogTag, "%s xml file open failed!",
                            kFunction);
        return -2;
    }
    const int32_t status = ReadVibrators(doc.get(), descs);
    doc.reset();
    platform::PurgeFreeMemory();
    return status;
}
