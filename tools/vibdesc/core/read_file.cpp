#include "core/read_file.h"

#include <libxml/parser.h>

#include "core/log_sink.h"
#include "core/xml_errors.h"
#include "core/xml_reason.h"

namespace vibdesc {
namespace {

// The loader's error lines that tell why a read failed or was cut short.
constexpr char kNoFileFormat[] = "%s path:%s,is invalid";
constexpr char kStoppedFormat[] = "%s parsing break, result may not complete";

bool Saw(const std::vector<std::string>& formats, const char* format) {
    for (const std::string& seen : formats) {
        if (seen == format) return true;
    }
    return false;
}

// The first fault for which libxml2 refuses the document, as the library's parse reports it, and
// the line where the document's own parse stood.
struct FirstXmlFault {
    bool seen = false;
    bool placed = false;
    long line = 0;
    std::string message;
};

void NoteXmlFault(void* context, XmlErrorArgument error) {
    auto* fault = static_cast<FirstXmlFault*>(context);
    if (error == nullptr || error->level != XML_ERR_FATAL || fault->placed) return;
    if (!fault->seen) {
        fault->seen = true;
        fault->line = error->line;
        fault->message = error->message != nullptr ? error->message : "";
    }
    // An entity's text may be parsed apart (libxml2 2.9), its lines counted within it and no file
    // named: the fault is placed where the document's parse stands, behind the reference, as the
    // next message from it tells. Later versions parse it on the document's parser, where the
    // first input is the document's.
    if (error->file == nullptr) return;
    fault->placed = true;
    fault->line = error->line;
    if (error->domain == XML_FROM_PARSER && error->ctxt != nullptr) {
        const auto* ctxt = static_cast<const xmlParserCtxt*>(error->ctxt);
        if (ctxt->inputNr >= 1 && ctxt->inputTab != nullptr && ctxt->inputTab[0] != nullptr) {
            fault->line = ctxt->inputTab[0]->line;
        }
    }
}

}  // namespace

FileRead ReadDescriptionFile(const std::string& path, std::vector<KelVibratorDesc>& descs) {
    FileRead read;
    read.failure = WhyUnreadable(path);
    if (!read.failure.empty()) {
        read.unreadable = true;
        return read;
    }
    TakeErrorFormats();
    FirstXmlFault fault;
    {
        const ScopedXmlErrorHandler capture(&fault, NoteXmlFault);
        read.status = ParseSingleVibratorDesc(descs, OpenedPath(path));
    }
    const std::vector<std::string> formats = TakeErrorFormats();
    if (read.status == -14) {
        read.failure = Saw(formats, kNoFileFormat) ? "no such file" : "no root element";
    } else if (read.status == -2) {
        read.failure = NotWellFormed(fault.line, fault.message);
    } else if (read.status == -12) {
        read.failure = "out of memory while reading it";
    } else if (read.status != 0) {
        read.failure = "cannot be read";
    }
    read.stopped = read.status == 0 && Saw(formats, kStoppedFormat);
    return read;
}

void SayReadTrouble(const char* command, const std::string& name, const FileRead& read) {
    if (!read.failure.empty()) {
        SayFileTrouble(command, name, read.failure);
    } else if (read.stopped) {
        SayFileTrouble(command, name,
                       std::string(kStoppedMessage) + " ('vibdesc lint' shows where)");
    }
}

}  // namespace vibdesc
