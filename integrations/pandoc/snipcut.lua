-- snipcut.lua 1.5.0: a Pandoc filter that fills code blocks with excerpts cut by snipcut.
--
--   ```{.c snipcut="SOURCE START END"}
--   ```
--
-- A word that holds white space is quoted ('my dir/a.c') or escaped (my\\ dir/a.c). A relative
-- SOURCE is found from the directory of the Markdown file that holds the block (from the
-- working directory for standard input), as its links and images are. Each excerpt becomes
-- one block, numbered from the source's line of its first line (numberLines and startFrom);
-- the block's other classes and attributes stay, and a startFrom of its own wins.
--
-- The block's attributes that are snipcut's settings (dedent="yes", tabsize="4",
-- markers="no", strict="yes", comment="#", linerange="2-3,5", firstline, lastline,
-- numbers="no") are read by snipcut-excerpts, as written, as every host's are; metadata
-- snipcut-NAME sets the default of each. Each part of an excerpt that the line ranges keep
-- becomes a block.
--
-- snipcut-excerpts cuts every block's excerpts in one run, started directly, without a shell.
-- The program is the one that the person running pandoc chose, never the document's: the
-- environment variable SNIPCUT_EXCERPTS, a path relative to the working directory, or
-- snipcut-excerpts on PATH.

local defaults = {} -- the metadata's settings, as --set words
-- Long enough for any document's sources; a program that never answers must not hold pandoc.
local TIME_LIMIT = 120
local program = os.getenv('SNIPCUT_EXCERPTS') or ''
if program == '' then
  program = 'snipcut-excerpts'
elseif program:find('/') and not pandoc.path.is_absolute(program) then
  program = pandoc.path.normalize(pandoc.path.join({ pandoc.system.get_working_directory(),
    program }))
end

local failed = 0 -- the blocks that failed: pandoc fails once every block was tried

local function read(path)
  local file = io.open(path, 'rb')
  if not file then
    return nil
  end
  local bytes = file:read('a')
  file:close()
  return bytes
end

-- The snipcut blocks of a document, in the order a walk meets them.
local function snipcutBlocks(doc)
  local found = {}
  doc:walk({ CodeBlock = function(block)
    if block.attributes.snipcut then
      found[#found + 1] = block
    end
  end })
  return found
end

local function sameValues(blocks, from, values)
  for i, value in ipairs(values) do
    if not blocks[from + i - 1] or blocks[from + i - 1].attributes.snipcut ~= value then
      return false
    end
  end
  return true
end

-- The readers that Pandoc may have read the inputs with: a filter is not told which.
local readers = { 'markdown', 'commonmark_x', 'gfm', 'commonmark', 'markdown_strict',
  'markdown_phpextra', 'markdown_mmd' }

-- The snipcut values of each input file's blocks, read with `reader`; standard input, which
-- cannot be read again, holds what the others do not. Answers nil unless they make up the
-- document's blocks, in order.
local function valuesByFile(blocks, texts, reader)
  local byFile, count, stdin = {}, 0, nil
  for i, text in ipairs(texts) do
    if text then
      local ok, doc = pcall(pandoc.read, text, reader)
      if not ok then
        return nil
      end
      byFile[i] = {}
      for _, block in ipairs(snipcutBlocks(doc)) do
        byFile[i][#byFile[i] + 1] = block.attributes.snipcut
      end
      count = count + #byFile[i]
    elseif stdin then
      return nil -- standard input twice
    else
      stdin = i
    end
  end
  if stdin then
    if count > #blocks then
      return nil
    end
    byFile[stdin] = {}
    for i = 1, #blocks - count do
      byFile[stdin][i] = '' -- told by its place alone
    end
  elseif count ~= #blocks then
    return nil
  end
  local at = 1
  for i = 1, #texts do
    if i ~= stdin and not sameValues(blocks, at, byFile[i]) then
      return nil
    end
    at = at + #byFile[i]
  end
  return byFile
end

-- The line of a block read with source positions: its own data-pos, the last it has (a block
-- in a list item has the list's first).
local function blockLine(block)
  local line
  for _, pair in ipairs(block.attributes) do
    if pair[1] == 'data-pos' then
      line = tonumber(pair[2]:match('^(%d+):')) or line
    end
  end
  return line
end

-- Whether two readings give each of the `count` files as many blocks.
local function sameSplit(one, other, count)
  for i = 1, count do
    if #one[i] ~= #other[i] then
      return false
    end
  end
  return true
end

-- Where each block stands: the input file that holds it, from Pandoc's own readers, and its
-- line, from CommonMark's source positions where that reader sees the same blocks. Where no
-- reader tells, and the inputs lie in more than one directory, the block's place is unknown.
local function findPlaces(blocks)
  local inputs = PANDOC_STATE.input_files
  if #inputs == 0 then
    inputs = { '-' }
  end
  local texts, stdin = {}, false
  for i, name in ipairs(inputs) do
    texts[i] = name ~= '-' and (read(name) or '') or false
    stdin = stdin or name == '-'
  end
  -- Every reader that makes the document's blocks must split them between the files alike:
  -- two that split them otherwise cannot tell which file holds a block. (Standard input takes
  -- whatever the files do not hold, with any reader: there the first one tells.)
  local byFile, why = nil, 'no reader that the filter knows reads the inputs into the blocks '
    .. 'Pandoc made'
  for _, reader in ipairs(readers) do
    local found = valuesByFile(blocks, texts, reader)
    -- One file, or standard input: the first reader that makes the blocks tells.
    if found and (#texts == 1 or stdin) then
      byFile = found
      break
    end
    if found and byFile and not sameSplit(found, byFile, #texts) then
      byFile, why = nil, 'the readers that the filter knows split the blocks between the inputs '
        .. 'in more than one way'
      break
    end
    byFile = byFile or found
  end
  local places = {}
  if not byFile then
    local directory = nil
    for _, name in ipairs(inputs) do
      local here = name == '-' and '.' or pandoc.path.directory(name)
      if directory and here ~= directory then
        for i = 1, #blocks do
          places[i] = { unknown = why }
        end
        return places
      end
      directory = here
    end
    for i = 1, #blocks do
      places[i] = { file = #inputs == 1 and inputs[1] or nil, directory = directory }
    end
    return places
  end
  for i, name in ipairs(inputs) do
    local lines = {}
    if texts[i] then
      local ok, doc = pcall(pandoc.read, texts[i], 'commonmark_x+sourcepos')
      local sourced = ok and snipcutBlocks(doc) or {}
      if #sourced == #byFile[i] then
        for j, block in ipairs(sourced) do
          lines[j] = blockLine(block)
        end
      end
    end
    for j = 1, #byFile[i] do
      places[#places + 1] = { file = name, line = lines[j],
        directory = name == '-' and '.' or pandoc.path.directory(name) }
    end
  end
  return places
end

local function fail(where, message)
  io.stderr:write('snipcut.lua: ', where, ': ', message, '\n')
  failed = failed + 1
end

local function warn(where, message)
  io.stderr:write('snipcut.lua: ', where, ': warning: ', message, '\n')
end

-- A request of snipcut-excerpts --batch: its number, its count of words, the words.
local function request(number, args)
  local lines = { 'snipcut-excerpts request ' .. number, tostring(#args) }
  table.move(args, 1, #args, 3, lines)
  lines[#lines + 1] = 'end ' .. number
  lines[#lines + 1] = ''
  return table.concat(lines, '\n')
end

-- An index line's message as the program wrote it: a backslash, a line feed and a carriage
-- return are escaped there, so that every line of an index stands alone.
local function unescaped(text)
  return (text:gsub('\\(.)', { ['\\'] = '\\', n = '\n', r = '\r' }))
end

-- The answer at `at` of `output`: an index, as many lines of text as it names, and the line
-- that ends the answer. Answers it and where the next one starts, or nil.
local function readAnswer(output, at)
  local function line()
    local text, after = output:match('^([^\n]*)\n()', at)
    if text then
      at = after
    end
    return text
  end
  if line() ~= 'snipcut-excerpts 3' then
    return nil
  end
  local answer = { parts = {}, warnings = {}, numbers = true, took = {} }
  local lines = 0
  while true do
    local text = line()
    if not text then
      return nil
    elseif text == 'end' then
      break
    end
    local kind, rest = text:match('^(%S+) ?(.*)$')
    if kind == 'excerpt' then
      local last = tonumber(rest:match('^%d+ %d+ (%d+)'))
      lines = math.max(lines, last)
    elseif kind == 'part' then
      local from, first, last = rest:match('^(%d+) (%d+) (%d+)$')
      answer.parts[#answer.parts + 1] = { line = tonumber(from), first = tonumber(first),
        last = tonumber(last) }
    elseif kind == 'took' then
      answer.took[unescaped(rest)] = true
    elseif kind == 'numbers' then
      answer.numbers = rest == '1'
    elseif kind == 'warning' then
      answer.warnings[#answer.warnings + 1] = unescaped(rest)
    elseif kind == 'error' then
      answer.error = unescaped(rest)
    end
  end
  local text = {}
  for i = 1, answer.error and 0 or lines do
    text[i] = line()
    if not text[i] then
      return nil
    end
  end
  for _, part in ipairs(answer.parts) do
    part.text = table.concat({ table.unpack(text, part.first, part.last) }, '\n')
  end
  local ready = line()
  return answer, ready and tonumber(ready:match('^snipcut%-excerpts ready (%d+)$')), at
end

-- Runs the requests in one run of the program; answers the answer of each, by its number, or
-- nil and what went wrong.
local function runAll(requests)
  -- pandoc.pipe waits as long as the program runs: the program bounds itself.
  local ok, result = pcall(pandoc.pipe, program, { '--time-limit', tostring(TIME_LIMIT), '--batch' },
    table.concat(requests))
  local output = ok and result or (type(result) ~= 'string' and result.output) or ''
  local answers, at = {}, 1
  while at <= #output do
    local answer, number, next = readAnswer(output, at)
    if not number then
      break
    end
    answers[number] = answer
    at = next
  end
  if #answers == #requests then
    return answers
  end
  if output ~= '' and at <= #output then
    return nil, program .. ' gave no index: ' .. output:sub(at):gsub('\n$', '')
  end
  local code = type(result) ~= 'string' and result.error_code
  return nil, program .. (code and (' failed with status ' .. tostring(code)) or
    (' could not run: ' .. tostring(result)))
end

local function where(block, at)
  local name = (at.file or '-') .. (at.line and (':' .. at.line) or '')
  if block.identifier ~= '' then
    name = name .. ' (#' .. block.identifier .. ')'
  end
  return name
end

-- What a block asks to cut: the program's words for it, and what its excerpts need; or nil
-- once its failure is told.
local function prepare(block, at)
  if at.unknown then
    return fail('snipcut="' .. block.attributes.snipcut .. '"', 'cannot tell which input file '
      .. 'holds this block, whose source is found from that file\'s directory: ' .. at.unknown
      .. '; give each file to pandoc alone')
  end
  local here = where(block, at)
  local value = block.attributes.snipcut
  -- The program splits the value into its words, as snipcut-md does; a request carries no
  -- line end inside a word.
  if value:find('[\r\n]') then
    return fail(here, 'snipcut="' .. value .. '": a word holds a line end')
  end
  local args = { '--with-text', '--require-excerpt' }
  table.move(defaults, 1, #defaults, 2, args)
  -- Every other attribute is offered: the program takes those that are settings.
  for key, item in pairs(block.attributes) do
    if key ~= 'snipcut' then
      args[#args + 1] = '--offer'
      args[#args + 1] = key .. '=' .. item
    end
  end
  for _, word in ipairs({ '--from', at.directory or '.', '--words', value }) do
    args[#args + 1] = word
  end
  return { block = block, here = here, args = args, value = value }
end

-- The blocks that a block's excerpts become, or nil once its failure is told: a block for
-- each part of an excerpt that is shown, with the block's identifier on the first, and its
-- classes and the attributes that were not the program's on each.
local function fill(job, answer)
  local block, here = job.block, job.here
  if answer.error then
    return fail(here, answer.error)
  end
  for _, warning in ipairs(answer.warnings) do
    warn(here, warning)
  end
  local result, texts = {}, {}
  for i, part in ipairs(answer.parts) do
    local attributes = {}
    for key, item in pairs(block.attributes) do
      if key ~= 'snipcut' and not answer.took[key] then
        attributes[key] = item
      end
    end
    local classes = pandoc.List(block.classes)
    if answer.numbers then
      if i > 1 or not attributes.startFrom then
        attributes.startFrom = tostring(part.line)
      end
      if not classes:includes('numberLines') then
        classes:insert('numberLines')
      end
    end
    texts[#texts + 1] = part.text
    result[#result + 1] = pandoc.CodeBlock(part.text,
      pandoc.Attr(i == 1 and block.identifier or '', classes, attributes))
  end
  -- A block filled by hand or by an earlier tool is fine while it holds the excerpt.
  if block.text ~= '' and block.text:gsub('\n$', '') ~= table.concat(texts, '\n') then
    warn(here, 'the text written in the block is replaced by the excerpt that snipcut="' ..
      job.value .. '" names')
  end
  return result
end

-- The whole document is seen first, so that one run of the program cuts every block; every
-- block is tried, and every failure told, before pandoc stops.
local function cutAll(doc)
  local blocks = snipcutBlocks(doc)
  if #blocks == 0 then
    return nil
  end
  local places = findPlaces(blocks)
  local jobs, requests = {}, {}
  for i, block in ipairs(blocks) do
    jobs[i] = prepare(block, places[i])
    if jobs[i] then
      requests[#requests + 1] = request(#requests + 1, jobs[i].args)
      jobs[i].request = #requests
    end
  end
  local answers, failure = {}, nil
  if #requests > 0 then
    answers, failure = runAll(requests)
  end
  local filled, at = {}, 0
  for i = 1, #blocks do
    local job = jobs[i]
    if job and failure then
      fail(job.here, failure)
    elseif job then
      filled[i] = fill(job, answers[job.request])
    end
  end
  if failed > 0 then
    -- pandoc's own failure: its message, and its exit status for a filter's error.
    error(string.format('snipcut.lua: %d of %d snipcut blocks could not be filled', failed,
      #blocks), 0)
  end
  return doc:walk({ CodeBlock = function(block)
    if block.attributes.snipcut then
      at = at + 1
      return filled[at]
    end
  end })
end

local function configure(meta)
  for key, value in pairs(meta) do
    local name = key:match('^snipcut%-(.+)$')
    if name == 'program' then
      warn(PANDOC_STATE.input_files[1] or '-', 'snipcut-program in the metadata is ignored: '
        .. 'a document does not choose what runs; set SNIPCUT_EXCERPTS')
    elseif name then
      local text = type(value) == 'boolean' and tostring(value) or pandoc.utils.stringify(value)
      defaults[#defaults + 1] = '--set'
      defaults[#defaults + 1] = name .. '=' .. text
    end
  end
end

return { { Meta = configure }, { Pandoc = cutAll } }
