# Loaded by Orca from its settings folder (run.sh copies it there). It writes
# what Orca speaks to the file named by TARNWICK_ORCA_SPEECH_LOG, one
# utterance per line, as Orca hands it to the speech server.
#
# Orca logs every string it speaks to its "speech" logger, but one call of
# speech.speak() can reach that logger several times (a change of voice, e.g.
# for capitals, starts a new string). The strings of one call are joined into
# one line here, so a line is what a listener hears as one utterance.
import logging
import os
import re

from orca import settings
from orca import speech

settings.enableSpeech = True
settings.speechServerFactory = "speechdispatcherfactory"
# Keys are not echoed: the transcript is what Orca says about the window, and
# the scenario waits for that, not for the name of the key it pressed.
settings.enableKeyEcho = False

_PATH = os.environ.get("TARNWICK_ORCA_SPEECH_LOG")
_logger = logging.getLogger("speech")
# Orca may load this file again (another profile); one handler is enough.
if _PATH and not any(getattr(h, "tarnwick_transcript", False) for h in _logger.handlers):
    # "SPEECH OUTPUT: 'text'", then a voice name for a string spoken in
    # another voice, or a key's voice settings for an echoed key.
    _SPOKEN = (re.compile(r"^SPEECH OUTPUT: '(.*)' \{.*\}$", re.S),
               re.compile(r"^SPEECH OUTPUT: '(.*)'(?: voice=\S+)?$", re.S))

    class _Transcript(logging.Handler):
        tarnwick_transcript = True

        def __init__(self, path):
            super().__init__(logging.INFO)
            self.out = open(path, "a", encoding="utf-8", buffering=1)
            self.depth = 0
            self.parts = []

        def emit(self, record):
            message = record.getMessage()
            match = _SPOKEN[0].match(message) or _SPOKEN[1].match(message)
            text = match.group(1) if match else message
            # A line break inside an utterance would read as two utterances.
            text = " ".join(text.split())
            if not text:
                return
            if self.depth:
                self.parts.append(text)
            else:
                self.write(text)

        def write(self, text):
            self.out.write(text + "\n")
            self.out.flush()

        def begin(self):
            self.depth += 1

        def end(self):
            self.depth -= 1
            if self.depth == 0 and self.parts:
                self.write(" ".join(self.parts))
                self.parts = []

    _handler = _Transcript(_PATH)
    _logger.addHandler(_handler)
    _speak = speech.speak

    def _speak_one_utterance(content, acss=None, interrupt=True):
        _handler.begin()
        try:
            return _speak(content, acss, interrupt)
        finally:
            _handler.end()

    speech.speak = _speak_one_utterance
