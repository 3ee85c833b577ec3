#pragma once

#include "engine/core/base/PResult.h"
#include "engine/core/types/PEngineSettings.h"

namespace VRDX {

/*
===============================================================================

    Engine start-up and shut-down

    initialize brings the whole engine up in one call on the main thread,
    terminate takes it down. Before initialize the application registers
    the engine's modules (registerEngineModules: type records, plug-ins,
    start-up hooks), installs its error callback and sets the worker count
    (PThreadPool::setThreadCount; 0 means no worker pools). PEngineRuntime
    (engine/registration) is that recipe in one object for applications,
    tools and tests:

        registerEngineModules();
        setErrorCallback(onEngineError);
        PThreadPool::setThreadCount(processors > 1 ? processors : 0);
        if (initialize() != PE_NO_ERROR) { ...report PError::getErrorString... }
        ...
        terminate();

    initialize runs, in order: instance sizes, key types, render data types
    and modifiers, the string pool, the link request pools, the link
    resolver, the animation channels, the shader value pool, the user-data
    pool, the modifier statics, the scratch allocator, the type tables,
    the shader group defaults, every plug-in's initialise, the type tables
    again, the built-in modifier networks, the engine clock, the "file"
    stream handler, the worker settings (scratch 0x40000, stack 10240, 2048
    jobs) and the job modules. The first failing step's code is the result;
    nothing is undone then, and initialize may be called again. Steps above
    the foundation run through the start-up hook table (PStartupHooks.h).
    A second initialize while started does nothing.

    terminate undoes it: the job modules let go of the worker pools, which
    are stopped; plug-ins terminate in list order; the internal database
    goes; the link resolver reports and deletes every database the
    application left; the pools, the string pool, the scratch pages and the
    page allocator's pages are freed. Registrations (type records, plug-ins,
    key types, modifiers, settings) keep their values, so the engine can be
    started again in the same process. Every successful initialize
    registers terminate to run at program exit as well; a terminate while
    not started does nothing.

===============================================================================
*/
PResult initialize();
void terminate();

/*
===============================================================================

    The engine foundation alone

    startFoundation runs the foundation's steps of initialize (the string
    pool, the database layer's engine-wide state, the link request pools,
    the link resolver, the user-data pool, the scratch allocator and the
    type tables, with the start-up hooks between them) and stopFoundation
    the matching steps of terminate, down to the string pool and the page
    allocator's pages. initialize and terminate run them as their middle
    steps; tests of the object model run them without plug-ins and jobs,
    after registering the records they need:

        registerDatabaseTypes();
        if (startFoundation() == PE_NO_ERROR) { ...databases... }
        stopFoundation();

    The first failing step's code is startFoundation's result; nothing is
    undone then, and stopFoundation takes down whatever came up.

===============================================================================
*/
PResult startFoundation();
void stopFoundation();

// getVersionString (PEngineSettings.h): "2.2.0.0", a blank and the release code name in double quotes.

} // namespace VRDX
