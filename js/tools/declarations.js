// Reads the documented interfaces of tavolin.d.ts: those tagged `@api PREFIX`, each member
// with its parameters, its text and its `@rejects` text.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const ts = require('typescript');

const DECLARATIONS = path.join(__dirname, '..', 'tavolin.d.ts');

const oneLine = (text) => (text || '').replace(/\s+/g, ' ').trim();
const commentText = (comment) => oneLine(typeof comment === 'string' ? comment : ts.getTextOfJSDocComment(comment));

function jsDoc(node) {
  const docs = (node.jsDoc || []);
  const doc = docs[docs.length - 1];
  if (!doc) return null;
  const tag = (name) => (doc.tags || []).find((t) => t.tagName.text === name);
  return { text: commentText(doc.comment), tag: (name) => (tag(name) ? commentText(tag(name).comment) : null) };
}

function describeMember(member, source) {
  const name = member.name.getText(source);
  const doc = jsDoc(member);
  const params = ts.isMethodSignature(member)
    ? member.parameters.map((p) => (p.dotDotDotToken ? '...' : '') + p.name.getText(source))
    : null;
  const type = ts.isPropertySignature(member) && member.type ? member.type.getText(source) : null;
  return { name, params, type, text: doc ? doc.text : null, rejects: doc ? doc.tag('rejects') : null };
}

// [{prefix, members}] in the order of the file; overloads after the first are left out.
function readDeclarations(file = DECLARATIONS) {
  const source = ts.createSourceFile(file, fs.readFileSync(file, 'utf8'), ts.ScriptTarget.Latest, true);
  const apis = [];
  const visit = (node) => {
    if (ts.isInterfaceDeclaration(node)) {
      const doc = jsDoc(node);
      const prefix = doc && doc.tag('api');
      if (prefix) {
        const seen = new Set();
        const members = [];
        for (const member of node.members) {
          const described = describeMember(member, source);
          if (seen.has(described.name)) continue;
          seen.add(described.name);
          members.push(described);
        }
        apis.push({ name: node.name.text, prefix, members });
      }
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return apis;
}

module.exports = { readDeclarations, DECLARATIONS };
