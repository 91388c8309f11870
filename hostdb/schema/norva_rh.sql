-- Schema NORVA_RH: employees (drivers and delivery helpers of the load manifests).

CREATE TABLE norva_rh.funcionario (
    codigo_funcionario  bigint       NOT NULL PRIMARY KEY,
    nome                varchar(100) NOT NULL,
    id_entidade         bigint,
    ativo               integer      NOT NULL DEFAULT 1
);
CREATE INDEX funcionario_entidade_ix ON norva_rh.funcionario (id_entidade);
