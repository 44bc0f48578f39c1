# Starts a fuzz target's working directory afresh: its corpus a copy of the committed seeds, and
# an empty directory for the inputs that crash it.
#   cmake -DSEEDS=<seed directory> -DWORK=<working directory> -P prepare_corpus.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
file(COPY ${SEEDS}/ DESTINATION ${WORK}/corpus)
