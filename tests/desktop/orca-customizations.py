# Loaded by Orca from the settings folder the desktop tests give it (-u). What Orca would speak is
# read from its debug file: the file is written line by line, so that a test can read it while
# Orca runs, and no speech server is started, so that no audio device is needed.
import orca.debug
import orca.settings

if orca.debug.debugFile is not None:
    orca.debug.debugFile.reconfigure(line_buffering=True)

orca.settings.speechServerFactory = "tarnivo_test_no_speech_server"
orca.settings.speechFactoryModules = []

# Every key is echoed: a key pressed after an event marks the point by which that event has been
# presented, which is how a test proves that something was not said.
orca.settings.enableKeyEcho = True
