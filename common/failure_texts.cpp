#include "frame.h"

namespace qbbs {

const FailureTexts ConfdumpTexts{
    " not found in current directory or QUICKBBS environment path!",
    "   * Aborting program",
    MessageStream::Console,
    MessageStream::Console,
    "Error reading file - ",
    MessageStream::Screen,
    MessageStream::Console,
    platform::ConfigSharing::DenyNone,
};

const FailureTexts MaildumpTexts{
    "        not found in current directory or QUICKBBS environment path!",
    "           * Aborting program",
    MessageStream::Console,
    MessageStream::Console,
    "               Error reading file - ",
    MessageStream::Console,
    MessageStream::Console,
    platform::ConfigSharing::DenyNone,
};

const FailureTexts FiledumpTexts{
    " not found in current directory or QUICKBBS environment path!",
    "   * Aborting program",
    MessageStream::Console,
    MessageStream::Console,
    "Error reading file - ",
    MessageStream::Console,
    MessageStream::Console,
    platform::ConfigSharing::DenyNone,
};

const FailureTexts EvntdumpTexts{
    "   not found in current directory or QUICKBBS environment path!",
    "      * Aborting program",
    MessageStream::Screen,
    MessageStream::Screen,
    "        Error reading file - ",
    MessageStream::Screen,
    MessageStream::Screen,
    platform::ConfigSharing::Exclusive,
};

}  // namespace qbbs
