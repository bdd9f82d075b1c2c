#include <libxml/parser.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <type_traits>
#include <utility>

#include "description_file.h"
#include "kel_vibrator_desc.h"
#include "libxml_memory.h"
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

// -ENOMEM, beside the other statuses, which are negative errnos too.
constexpr int32_t kOutOfMemory = -12;

int32_t ReadVibrators(const xmlDoc* doc, std::vector<KelVibratorDesc>& descs) {
    const xmlNode* root = xmlDocGetRootElement(doc);
    if (root == nullptr) {
        __android_log_print(platform::kLogError, kel::kLogTag, "%s xml file is empty ", kFunction);
        return -14;
    }
    const kel::ExpansionBudget budget(doc);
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

static_assert(std::is_nothrow_move_constructible_v<KelVibratorDesc>,
              "records must move without allocating, so that appending them cannot fail halfway");

// Moves `records` to the end of `descs`: all of them, or, when the room cannot be had, none.
void Append(std::vector<KelVibratorDesc>& records, std::vector<KelVibratorDesc>& descs) {
    const size_t size = descs.size();
    if (size + records.size() > descs.capacity()) {
        // Grows as push_back would, so that a batch of many files does not move every record
        // once per file; reserve changes nothing when it throws.
        descs.reserve(std::max(size + records.size(), 2 * descs.capacity()));
    }
    std::move(records.begin(), records.end(), std::back_inserter(descs));
}

// The loader's line for a file that yields no document, and the one that says why, where that is
// known.
int32_t NoDocument(const char* path, const char* cause) {
    __android_log_print(platform::kLogError, kel::kLogTag, "%s xml file open failed!", kFunction);
    if (cause != nullptr) {
        __android_log_print(platform::kLogError, kel::kLogTag, "%s cannot read %s: %s", kFunction,
                            path, cause);
    }
    return -2;
}

int32_t NoDocument(const char* path, const kel::DescriptionFile& file) {
    char buffer[128];
    return NoDocument(path, file.Cause(buffer, sizeof buffer));
}

bool OutOfMemory(const kel::DescriptionFile& file) {
    return file.failure() == kel::DescriptionFile::Failure::kSystem && file.error() == ENOMEM;
}

// The file's reading, with every record in `records`; throws std::bad_alloc when memory runs out
// in our code, and returns kOutOfMemory when it runs out in libxml2 or the kernel.
int32_t ReadFile(const char* path, std::vector<KelVibratorDesc>& records) {
    kel::DescriptionFile file;
    if (!file.Open(path)) return OutOfMemory(file) ? kOutOfMemory : NoDocument(path, file);
    kel::XmlDocument doc;
    for (int reading = 1;; ++reading) {
        bool outOfMemory = false;
        {
            // The parser goes before the records are read, so that nothing of libxml2's but the
            // document is left when the purge comes.
            const kel::XmlParserContext context =
                    kel::CreateDescriptionParser(path, file, &outOfMemory);
            if (context) doc = kel::ParseDescription(context.get(), &outOfMemory);
        }
        if (outOfMemory || kel::LibxmlAllocationFailed() || OutOfMemory(file)) {
            return kOutOfMemory;
        }
        // A file rewritten in place while it is read would give some old records and some new:
        // it is read once more, and refused when it changes again.
        if (!file.Changed() || reading == 2) break;
        doc.reset();
        if (!file.Rewind()) break;
    }
    // A read that failed may have left a document that ends early. The fstat after a reading, or
    // the rewinding before the next, may fail for want of the kernel's memory as a read may.
    if (file.failure() != kel::DescriptionFile::Failure::kNone) {
        return OutOfMemory(file) ? kOutOfMemory : NoDocument(path, file);
    }
    if (!doc) return NoDocument(path, file.regular() ? nullptr : "not a regular file");
    const int32_t status = ReadVibrators(doc.get(), records);
    doc.reset();
    platform::PurgeFreeMemory();
    return kel::LibxmlAllocationFailed() ? kOutOfMemory : status;
}

int32_t ParseFile(std::vector<KelVibratorDesc>& descs, const char* path) {
    if (access(path, F_OK) != 0) {
        if (errno == ENOMEM) return kOutOfMemory;
        kel::LogInvalidPath(path);
        return -14;
    }
    // Progress, at error priority as the platform's readers of this log expect it.
    __android_log_print(platform::kLogError, kel::kLogTag, "%s parse:%s", kFunction, path);
    // Here rather than at load: the library does no work until it is asked to.
    kel::PrepareLibxml();
    SwitchOffBlankTextDefault();
    // The file's records reach the caller's vector all at once, or not at all.
    std::vector<KelVibratorDesc> records;
    const int32_t status = ReadFile(path, records);
    if (status != kOutOfMemory) Append(records, descs);
    return status;
}

}  // namespace

void kel::LogInvalidPath(const char* path) {
    __android_log_print(platform::kLogError, kel::kLogTag, "%s path:%s,is invalid", kFunction,
                        path);
}

int32_t ParseSingleVibratorDesc(std::vector<KelVibratorDesc>& descs, const char* path) {
    int32_t status = kOutOfMemory;
    try {
        status = ParseFile(descs, path);
    } catch (...) {
        // What our code and the standard library raise is std::bad_alloc, or std::length_error
        // for a size beyond any memory; none may leave an entry point.
    }
    if (status == kOutOfMemory) {
        // Whatever was freed on the way out goes back to the system.
        platform::PurgeFreeMemory();
        try {
            __android_log_print(platform::kLogError, kel::kLogTag, "%s out of memory:%s", kFunction,
                                path);
        } catch (...) {
            // A log written in C++ may itself run out of memory.
        }
    }
    return status;
}
