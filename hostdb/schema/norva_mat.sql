-- Schema NORVA_MAT: states, product families, groups, materials and suppliers.

CREATE TABLE norva_mat.estado (
    uf    varchar(2)  NOT NULL PRIMARY KEY,
    nome  varchar(40) NOT NULL
);

CREATE TABLE norva_mat.familia (
    codigo_familia  bigint      NOT NULL PRIMARY KEY,
    nome            varchar(60) NOT NULL
);

-- Group codes are numbered within their family.
CREATE TABLE norva_mat.grupo (
    codigo_familia  bigint      NOT NULL REFERENCES norva_mat.familia,
    codigo_grupo    bigint      NOT NULL,
    nome            varchar(60) NOT NULL,
    ativo           integer     NOT NULL DEFAULT 1,
    PRIMARY KEY (codigo_familia, codigo_grupo)
);

CREATE TABLE norva_mat.material (
    codigo_material  bigint       NOT NULL PRIMARY KEY,
    descricao        varchar(120) NOT NULL,
    codigo_familia   bigint       NOT NULL,
    codigo_grupo     bigint       NOT NULL,
    FOREIGN KEY (codigo_familia, codigo_grupo) REFERENCES norva_mat.grupo
);
CREATE INDEX material_grupo_ix ON norva_mat.material (codigo_familia, codigo_grupo);

CREATE TABLE norva_mat.fornecedor (
    codigo_fornecedor  bigint       NOT NULL PRIMARY KEY,
    id_entidade        bigint       NOT NULL,
    razao_social       varchar(100) NOT NULL,
    ativo              integer      NOT NULL DEFAULT 1
);
CREATE INDEX fornecedor_entidade_ix ON norva_mat.fornecedor (id_entidade);

CREATE SEQUENCE norva_mat.sq_integracao_log START WITH 1600000;
