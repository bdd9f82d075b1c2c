// libxml2's process-wide set-up, and whether libxml2 ran out of memory on this thread.
//
// libxml2 reports an allocation that fails as XML_ERR_NO_MEMORY in the parser context's errNo.
// Since 2.13 it does so for every allocation of the parse, and the report is never overwritten
// by a later error. Before, it may overwrite it with the errors of later stages of the parse, and
// drops some failures without a word (an entity declaration or a node that could not be stored
// is simply missing): the file would then read as not well-formed, or with values absent. For
// those versions only, the watch below sees every allocation of libxml2 fail where it happens.
#ifndef KEL_READER_LIBXML_MEMORY_H
#define KEL_READER_LIBXML_MEMORY_H

namespace kel {

// Runs xmlInitParser under a lock of this library's own, so that threads making their first
// calls together, or their first after the host's xmlCleanupParser, meet no half-done set-up of
// libxml2's. Then clears the calling thread's mark of LibxmlAllocationFailed.
//
// Before libxml2 2.13 it also wraps libxml2's allocation functions, once per process, the first
// time it is called: each wrapper calls the function that was installed before (libxml2's own,
// or what the process gave it) and returns its result unchanged, and when that is null it marks
// the calling thread. Blocks allocated before or after are freed by the same function as ever,
// and a wrapper is never wrapped again. The installation is one read and one store of
// libxml2's allocator pointers, as any xmlMemSetup is: an allocator that another thread installs
// at that very moment may be lost, and a thread that calls xmlMalloc at that moment does so
// without ordering (the wrappers wait for the pointers they call, so none is called null). A
// process that installs allocation functions of its own later replaces the watch; the parse's own
// report is then all there is.
//
// From 2.13 on nothing of libxml2's allocator is touched.
void PrepareLibxml();

// Whether an allocation of libxml2 failed on this thread since PrepareLibxml, as far as the
// watch saw it; always false where there is no watch.
bool LibxmlAllocationFailed();

}  // namespace kel

#endif  // KEL_READER_LIBXML_MEMORY_H
