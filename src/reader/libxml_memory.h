// Whether libxml2 ran out of memory on this thread.
//
// libxml2 reports an allocation that fails as XML_ERR_NO_MEMORY in the parser context's errNo, but
// 2.9 may overwrite that with the errors of later stages of the parse, and drops some failures
// without a word (an entity declaration or a node that could not be stored is simply missing):
// the file would then read as not well-formed, or with values absent. The watch sees every
// allocation of libxml2 fail where it happens.
#ifndef KEL_READER_LIBXML_MEMORY_H
#define KEL_READER_LIBXML_MEMORY_H

namespace kel {

// Wraps libxml2's allocation functions once per process, the first time it is called, before
// this library uses libxml2: each wrapper calls the function that was installed before (libxml2's
// own, or what the process gave it) and returns its result unchanged, and when that is null it
// marks the calling thread. Nothing else changes for any user of libxml2, and blocks allocated
// before or after are freed by the same function as ever. Then clears the mark of the calling
// thread.
//
// The installation is one store of libxml2's allocator pointers, as any xmlMemSetup is: it should
// not meet another thread that uses libxml2 at that very moment. A process that installs
// allocation functions of its own later replaces the watch; the parse's own report is then all
// there is.
void StartLibxmlAllocationWatch();

// Whether an allocation of libxml2 failed on this thread since StartLibxmlAllocationWatch.
bool LibxmlAllocationFailed();

}  // namespace kel

#endif  // KEL_READER_LIBXML_MEMORY_H
