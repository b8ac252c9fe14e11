#pragma once
// The recovery copy of unsaved work. Every running Grafivo keeps its copy in
// the state folder under a session name of its own, beside a lock file that
// it holds locked for as long as it runs; the system drops the lock when the
// process ends, however it ends. A copy whose lock nobody holds was left by a
// Grafivo that crashed or was killed, and the next start offers it.
//
//   <folder>/session-XXXXXX.lock       locked while its session runs
//   <folder>/session-XXXXXX.recovery   "GRAFIVO-RECOVERY 1 <n>\n", the n
//                                      bytes of the document's path, then
//                                      the document as a save writes it

#include <string>
#include <vector>

// $XDG_STATE_HOME/Grafivo, or ~/.local/state/Grafivo when XDG_STATE_HOME is
// not an absolute path; empty when neither gives a folder.
std::string RecoveryFolder();

struct RecoveredDocument {
    std::string CopyPath;             // the recovery file
    std::string DocumentPath;         // the document's own file; empty for a new document
    std::vector<unsigned char> Bytes; // the document
    int Lock = -1;                    // held by the store that found it
};

class CRecoveryStore {
public:
    explicit CRecoveryStore(std::string folder);
    ~CRecoveryStore(); // removes this session's copy and lock, releases found copies
    CRecoveryStore(const CRecoveryStore&) = delete;
    CRecoveryStore& operator=(const CRecoveryStore&) = delete;

    const std::string& Folder() const { return folder_; }

    // Replaces this session's copy, atomically: a reader finds the old copy
    // or the new one, never a part. False when it cannot be written.
    bool Write(const std::string& documentPath, const std::vector<unsigned char>& documentBytes);
    // Removes this session's copy (the changes were saved or discarded).
    void Remove();
    bool HasCopy() const { return hasCopy_; }
    std::string CopyPath() const;

    // The copies that ended sessions left behind, newest first. Each stays
    // locked by this store, so no other start offers it at the same time,
    // until it is deleted or released.
    std::vector<RecoveredDocument> FindLeftCopies();
    void DeleteLeftCopy(RecoveredDocument& copy);
    void ReleaseLeftCopy(RecoveredDocument& copy);

private:
    bool OpenSession();

    std::string folder_;
    std::string session_; // "<folder>/session-XXXXXX", empty until the first write
    int lock_ = -1;
    bool hasCopy_ = false;
};
